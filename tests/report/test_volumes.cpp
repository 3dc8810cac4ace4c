// gamutxy-report --volumes: the program's table against the library's figures, in all
// three formats, a measurement file that is not a display's volume measurement, and
// profiles against what they describe: sRGB's profiles give sRGB's figures, and a
// display's matrix/TRC profile its measurement's.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "colorimetry/colorimetry.h"
#include "report/report.h"
#include "tests/report/run_report.h"
#include "tests/input/displays.h"
#include "tests/input/profiles.h"
#include "tests/render/temp_dir.h"


static const VolumeFigures& library_figures()
{
    static const VolumeFigures f = [] {
        set_selection("D50", 2);
        prepare_tables();
        const VolumeFigures v = volume_figures(optimal_from_tables(), {}, VolumeOptions{});
        set_selection("D65", 2);
        prepare_tables();
        return v;
    }();
    return f;
}

// Every CSV row a figure of the library's, to the ten digits printed.
TEST(ReportVolumes, CsvIsTheLibrarysFigures)
{
    std::string out;
    ASSERT_EQ(run_report("--volumes --csv", out), 0) << out;
    const VolumeFigures& f = library_figures();
    std::map<std::string, double> expected;
    for (size_t r = 0; r < f.reference_keys.size(); r++)
        expected["volume," + f.reference_keys[r] + ","] = f.reference_volume[r];
    for (size_t i = 0; i < f.gamuts.size(); i++) {
        const std::string& k = f.gamuts[i].key;
        expected["volume," + k + ","] = f.volume[i].volume;
        for (size_t r = 0; r < f.reference_keys.size(); r++) {
            expected["percent_of_reference_covered," + k + "," + f.reference_keys[r]] =
                100.0 * f.volume[i].covers[r];
            expected["percent_inside_reference," + k + "," + f.reference_keys[r]] =
                100.0 * f.volume[i].covered[r];
        }
        expected["percent_of_pointer_covered_uv," + k + ",pointer"] = 100.0 * f.pointer_uv[i];
    }
    std::istringstream in(out);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "measure,space,of,value");
    std::map<std::string, int> seen; // a reference's volume is also its row's
    while (std::getline(in, line)) {
        const size_t comma = line.find_last_of(',');
        const auto it = expected.find(line.substr(0, comma));
        if (it == expected.end())
            continue;
        char text[64];
        std::snprintf(text, sizeof text, "%.10g", it->second);
        EXPECT_EQ(line.substr(comma + 1), text) << line;
        seen[it->first]++;
    }
    EXPECT_EQ(seen.size(), expected.size());
}

// The text states the method once above the table; JSON parses as the same figures' keys.
TEST(ReportVolumes, TextAndJson)
{
    std::string out;
    ASSERT_EQ(run_report("--volumes", out), 0) << out;
    EXPECT_EQ(out.rfind("CIELAB volume, method idms, adaptation bradford:", 0), 0u) << out;
    EXPECT_NE(out.find("sRGB             D65         830766   100.00"), std::string::npos) << out;
    ASSERT_EQ(run_report("--volumes --method converged --adaptation none", out), 0) << out;
    EXPECT_EQ(out.rfind("CIELAB volume, method converged, adaptation none:", 0), 0u) << out;
    ASSERT_EQ(run_report("--volumes --json", out), 0) << out;
    EXPECT_NE(out.find("\"method\": \"idms\", \"adaptation\": \"bradford\""), std::string::npos);
    EXPECT_NE(out.find("\"key\": \"rec2020\""), std::string::npos);
    ASSERT_EQ(run_report("--volumes --json | python3 -m json.tool > /dev/null", out), 0) << out;
}

// A measurement file of the patches at the given device values (0..100), XYZ linear in
// them over a black of 10, so that Y rises along every edge from black.
static std::string measurement_file(const std::string& name,
                                    const std::vector<std::vector<int>>& rgb)
{
    const std::string path = (std::filesystem::path(testing::TempDir()) / name).string();
    std::ofstream f(path);
    f << "CTI3\n\nNUMBER_OF_FIELDS 6\nBEGIN_DATA_FORMAT\nRGB_R RGB_G RGB_B XYZ_X XYZ_Y "
         "XYZ_Z\nEND_DATA_FORMAT\nNUMBER_OF_SETS "
      << rgb.size() << "\nBEGIN_DATA\n";
    for (const auto& p : rgb)
        f << p[0] << " " << p[1] << " " << p[2] << " " << 10 + 0.20 * p[0] + 0.30 * p[1] << " "
          << 10 + 0.25 * p[0] + 0.60 * p[1] + 0.05 * p[2] << " " << 10 + 0.80 * p[2] << "\n";
    f << "END_DATA\n";
    return path;
}

// The points of an n-level grid from 0 to 100, all or only the surface's.
static std::vector<std::vector<int>> grid_points(int n, bool surface_only)
{
    std::vector<std::vector<int>> p;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            for (int k = 0; k < n; k++)
                if (!surface_only || i % (n - 1) == 0 || j % (n - 1) == 0 || k % (n - 1) == 0)
                    p.push_back({100 * i / (n - 1), 100 * j / (n - 1), 100 * k / (n - 1)});
    return p;
}

// Any grid of the RGB cube's surface is a solid for the volume table (the 602-patch layout,
// a profiling set's 6 x 6 x 6 grid among its 231 patches, the cube's corners); a set that
// holds none is refused with one line saying which grid or which points are missing.
TEST(ReportVolumes, MeasurementFilesWithAGridOfTheCubesSurface)
{
    auto profiling = grid_points(6, false); // 216, and 15 greys off the grid
    for (int g = 1; g <= 15; g++)
        profiling.push_back({6 * g + 1, 6 * g + 1, 6 * g + 1});
    ASSERT_EQ(profiling.size(), 231u);
    auto lacking = grid_points(3, false);
    lacking.erase(lacking.begin() + 24); // RGB 100 100 0 of 27 (the centre stays)
    auto uneven = grid_points(3, true);
    uneven.push_back({25, 0, 0}); // a red level that green and blue lack
    const struct {
        const char* name;
        std::vector<std::vector<int>> rgb;
        int status;
        const char* output; // the row's start on standard output, or the message
    } cases[] = {
        {"corners.ti3", grid_points(2, false), 0, "\ncorners          measured"},
        {"profiling231.ti3", profiling, 0, "\nprofiling231     measured"},
        {"surface602.ti3", grid_points(11, true), 0, "\nsurface602       measured"},
        {"lacking.ti3", lacking, 2,
         ": no solid: the surface of the 3-level grid (0, 50, .., 100) lacks 1 of its 26 points, "
         "the first at RGB 100 100 0\n"},
        {"uneven.ti3", uneven, 2,
         ": no solid: the edges from black have different levels (R 4 up to 100, G 3 up to "
         "100, B 3 up to 100): no grid of the RGB cube\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = measurement_file(c.name, c.rgb);
        std::string out;
        EXPECT_EQ(run_report("--measurements " + path, out), 0) << out; // a row either way
        EXPECT_EQ(run_report("--volumes --measurements " + path, out), c.status) << out;
        if (c.status == 0)
            EXPECT_NE(out.find(c.output), std::string::npos) << out;
        else
            EXPECT_EQ(out, "gamutxy-report: " + path + c.output);
    }
}

// The program's standard error alone, its output thrown away (the '#' makes a comment of
// the redirection run_report adds).
static int report_errors(const std::string& args, std::string& err)
{
    return run_report(args + " 2>&1 >/dev/null #", err);
}

// What the reader assumed of a file is said on standard error, one line each, after the
// program's name; a run with no files says nothing there.
TEST(ReportVolumes, NotesOfWhatTheReaderAssumed)
{
    const std::string path = GAMUTXY_CORPUS "/measurements/rgbw_lcd_602.txt";
    std::string err;
    ASSERT_EQ(report_errors("--volumes --measurements " + path, err), 0) << err;
    EXPECT_EQ(err, "gamutxy-report: " + path +
                       ": device values read as 8-bit codes 0..255 (the file does not say; the "
                       "largest is 255)\n"
                       "gamutxy-report: " + path +
                       ": XYZ read as absolute, in cd/m2 (the white's Y is 698.702, neither 1 "
                       "nor 100)\n");
    ASSERT_EQ(report_errors("--volumes", err), 0) << err;
    EXPECT_EQ(err, "");
}

// The CSV's figures by everything before the value ("volume,srgb,", ...).
static std::map<std::string, double> csv_figures(const std::string& out)
{
    std::map<std::string, double> figures;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        const size_t comma = line.find_last_of(',');
        if (comma != std::string::npos && line.rfind("measure,", 0) != 0)
            figures[line.substr(0, comma)] = std::atof(line.c_str() + comma + 1);
    }
    return figures;
}

// Gamut `key`'s figures against `want`'s: the volume to `volume_tolerance` of it, each
// share of a reference it covers and of it inside one to `share_tolerance` (percent).
static void expect_same_figures(const std::map<std::string, double>& f, const std::string& key,
                                const std::string& want, double volume_tolerance,
                                double share_tolerance)
{
    SCOPED_TRACE(key + " against " + want);
    ASSERT_EQ(f.count("volume," + key + ","), 1u);
    ASSERT_EQ(f.count("volume," + want + ","), 1u);
    const double v = f.at("volume," + key + ","), w = f.at("volume," + want + ",");
    EXPECT_NEAR(v / w, 1.0, volume_tolerance) << v << " for " << w;
    for (const char* measure : {"percent_of_reference_covered,", "percent_inside_reference,"})
        for (const char* r : {"srgb", "dci-p3", "rec2020", "optimal-d50", "pointer"}) {
            const std::string a = measure + key + "," + r, b = measure + want + "," + r;
            ASSERT_EQ(f.count(a), 1u) << a;
            EXPECT_NEAR(f.at(a), f.at(b), share_tolerance) << a;
        }
}

// sRGB's primaries and curve as a profile, Little CMS's own and Argyll's where installed,
// give sRGB's figures to 0.01 % by either method. (icc-profiles-free's and colord's
// sRGB.icc store colorants 0.04 % off in volume: their figures differ as their primaries do.)
TEST(ReportVolumes, SrgbProfilesGiveSrgbsFigures)
{
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::string args;
    std::vector<std::string> keys;
    auto add = [&](const std::string& key, const std::string& bytes) {
        const std::string path = dir.path() + "/" + key + ".icc";
        std::ofstream(path, std::ios::binary) << bytes;
        args += " --profile " + path;
        keys.push_back(key);
    };
    add("lcms-srgb", profiles::saved(cmsCreate_sRGBProfile()));
    std::ifstream argyll("/usr/share/color/argyll/ref/sRGB.icm", std::ios::binary);
    if (argyll)
        add("argyll-srgb", std::string(std::istreambuf_iterator<char>(argyll), {}));
    for (const char* method : {"idms", "converged"}) {
        SCOPED_TRACE(method);
        std::string out;
        // sRGB itself as a row of the user's (the rows are theirs when they give any).
        const std::string srgb = " --space again=0.64,0.33,0.3,0.6,0.15,0.06,0.3127,0.329";
        ASSERT_EQ(run_report(std::string("--volumes --csv --method ") + method + args + srgb, out),
                  0)
            << out;
        const std::map<std::string, double> f = csv_figures(out);
        for (const std::string& key : keys)
            expect_same_figures(f, key, "again", 1e-4, 0.01);
    }
}

// A display's matrix/TRC profile gives the figures of its 602-patch measurement, computed
// here from its construction (black and curve), to the fixed-point precision of the
// profile's colorants and curves; before, such a profile was its primaries' matrix with
// the sRGB curve and a black at 0 (+3 % for the raised black, +1.5 % linear). Converged,
// a display with its black at 0 is the solid of its primaries, whatever its curve: the
// --space of the same primaries.
TEST(ReportVolumes, DisplayProfilesGiveTheirMeasurementsFigures)
{
    const displays::Display cases[] = {
        {"gamma-640", displays::Curve::gamma22, 1.0 / 640},
        {"linear", displays::Curve::linear, 0.0},
        {"cineon", displays::Curve::cineon, 0.0},
    };
    const double* xy = displays::p3_xy;
    char space[160];
    std::snprintf(space, sizeof space, " --space p3=%g,%g,%g,%g,%g,%g,%g,%g", xy[0], xy[1], xy[2],
                  xy[3], xy[4], xy[5], xy[6], xy[7]);
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    for (const auto& d : cases) {
        SCOPED_TRACE(d.name);
        const std::string profile = dir.path() + "/" + d.name + ".icc";
        const std::string patches = dir.path() + "/" + d.name + "-602.ti3";
        std::ofstream(profile, std::ios::binary) << profiles::saved(displays::profile(d));
        {
            std::ofstream f(patches);
            f << "CTI3\n\nNUMBER_OF_FIELDS 6\nBEGIN_DATA_FORMAT\nRGB_R RGB_G RGB_B XYZ_X XYZ_Y "
                 "XYZ_Z\nEND_DATA_FORMAT\nNUMBER_OF_SETS 602\nBEGIN_DATA\n";
            char line[200];
            for (int i = 0; i <= 10; i++)
                for (int j = 0; j <= 10; j++)
                    for (int k = 0; k <= 10; k++) {
                        if (std::min({i, j, k}) > 0 && std::max({i, j, k}) < 10)
                            continue;
                        const double rgb[3] = {i / 10.0, j / 10.0, k / 10.0};
                        double c[3];
                        displays::colour(d, rgb, c);
                        std::snprintf(line, sizeof line, "%d %d %d %.9f %.9f %.9f\n", 10 * i,
                                      10 * j, 10 * k, 100 * c[0], 100 * c[1], 100 * c[2]);
                        f << line;
                    }
            f << "END_DATA\n";
        }
        const std::string key = d.name, measured = std::string(d.name) + "-602";
        std::string out;
        ASSERT_EQ(
            run_report("--volumes --csv --profile " + profile + " --measurements " + patches, out),
            0)
            << out;
        expect_same_figures(csv_figures(out), key, measured, 2e-4, 0.02);
        if (d.black > 0)
            continue;
        ASSERT_EQ(
            run_report("--volumes --csv --method converged --profile " + profile + space, out), 0)
            << out;
        expect_same_figures(csv_figures(out), key, "p3", 2e-4, 0.02);
    }
}
