// The pictures of colour volume against their golden files in tests/golden/pictures: the
// gamut rings of sRGB against Rec. 2020 as PNG and as SVG, written by gamutxy-render's own
// main (render_main) in this process. The SVG is compared byte for byte as a file; the PNG
// by its decoded pixels, byte for byte (a different PNG encoder does not matter, a
// different pixel always does). These files were recorded by the program, not checked
// against another implementation; they hold the picture beside the code that draws it.
//
// A change that is meant to alter the pictures rewrites them with
//     GAMUTXY_RECORD_GOLDEN=1 build/tests/test_golden_pictures
// and says so in its commit message. On a mismatch the file written is left in
// GAMUTXY_GOLDEN_FAILURES.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "render/render.h"
#include "tests/support/testing.h"
#include "tests/render/png_read.h"

namespace {

bool recording()
{
    const char* v = std::getenv("GAMUTXY_RECORD_GOLDEN");
    return v != nullptr && *v != '\0' && std::string(v) != "0";
}

std::string bytes_of(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

struct Picture {
    const char* file;
    std::vector<const char*> args;
};

// Patches of a display off any grid (19 of sRGB, no black): a gamut without a solid.
const std::string patches = std::string(GAMUTXY_GOLDEN_DIR) + "/data/display-patches.txt";

const Picture pictures[] = {
    {"rings-srgb-rec2020.png", {"--rings", "srgb,rec2020"}},
    {"rings-srgb-rec2020.svg", {"--rings", "srgb,rec2020"}},
    // neither inside the other: the intersection's rings differ from both gamuts'
    {"rings-adobe-rgb-dci-p3-intersection.png", {"--rings", "adobe-rgb,dci-p3", "--intersection"}},
    {"slice-50-patches.png",
     {"--slice", "50", "--overlay", "srgb,rec2020", "--measurements", patches.c_str()}},
    {"slice-50-patches.svg",
     {"--slice", "50", "--overlay", "srgb,rec2020", "--measurements", patches.c_str()}},
    // the patches at sRGB's corners lie on its surface and show on it
    {"lab-srgb-surface-patches.png",
     {"--view", "lab", "--surface", "--model", "1", "--measurements", patches.c_str()}},
    // ICtCp at 1,000 cd/m2, shaded, and sRGB's solid inside dashed where the surface hides it
    {"ictcp-rec2020-shade-wire-srgb.png",
     {"--view", "ictcp", "--surface", "--shade", "--model", "4", "--wire", "srgb"}},
};

void PrintTo(const Picture& p, std::ostream* os)
{
    *os << p.file;
}

class GoldenPicture : public ::testing::TestWithParam<Picture> {};

TEST_P(GoldenPicture, EqualsItsGoldenFile)
{
    const Picture& p = GetParam();
    const std::string golden = std::string(GAMUTXY_GOLDEN_DIR) + "/pictures/" + p.file;
    const std::filesystem::path out = GAMUTXY_GOLDEN_FAILURES;
    std::filesystem::create_directories(out);
    const std::string written = recording() ? golden : (out / p.file).string();
    std::vector<const char*> argv = {"gamutxy-render"};
    argv.insert(argv.end(), p.args.begin(), p.args.end());
    argv.insert(argv.end(), {"-o", written.c_str()});
    restore_globals(); // each picture from the load values, as the program starts
    ASSERT_EQ(render_main((int)argv.size(), argv.data()), 0);
    if (recording())
        GTEST_SKIP() << "recorded " << golden;

    bool same;
    if (svg_name(golden)) {
        const std::string a = bytes_of(written), g = bytes_of(golden);
        ASSERT_FALSE(g.empty()) << golden;
        same = a == g;
    } else {
        PngFile a, g;
        std::string error;
        ASSERT_TRUE(read_png(golden, g, error)) << golden << ": " << error;
        ASSERT_TRUE(read_png(written, a, error)) << written << ": " << error;
        same = a.width == g.width && a.height == g.height && a.pixels == g.pixels;
    }
    EXPECT_TRUE(same) << p.file << " differs from its golden file; written to " << written;
    if (same)
        std::filesystem::remove(written);
}

INSTANTIATE_TEST_SUITE_P(Pictures, GoldenPicture, ::testing::ValuesIn(pictures),
                         [](const ::testing::TestParamInfo<Picture>& info) {
                             std::string n = info.param.file;
                             for (char& c : n)
                                 if (c == '-' || c == '.')
                                     c = '_';
                             return n;
                         });

} // namespace
