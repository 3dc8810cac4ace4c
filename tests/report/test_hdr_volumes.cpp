// gamutxy-report --hdr-volumes: the default table against its golden text, CSV and JSON
// (the JSON read by Python's parser), a measurement file in cd/m2 as a row, and the
// refusals, each one line and status 2.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/report/run_report.h"

static const std::string idms =
    std::string(GAMUTXY_REPORT_GOLDEN) + "/../../../fuzz/corpus/measurements";

static std::string golden_text(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(HdrVolumesProgram, DefaultTableEqualsItsGoldenFiles)
{
    const char* record = std::getenv("GAMUTXY_RECORD_GOLDEN");
    const bool recording = record && *record && std::string(record) != "0";
    const struct {
        const char *args, *file;
    } cases[] = {{"--hdr-volumes", "hdr-volumes.txt"},
                 {"--hdr-volumes --csv", "hdr-volumes.csv"},
                 {"--hdr-volumes --json", "hdr-volumes.json"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string golden = std::string(GAMUTXY_REPORT_GOLDEN) + "/" + c.file;
        std::string out;
        ASSERT_EQ(run_report(c.args, out), 0) << out;
        if (recording)
            std::ofstream(golden, std::ios::binary) << out;
        else
            EXPECT_EQ(out, golden_text(golden));
    }
    if (recording)
        GTEST_SKIP() << "recorded " GAMUTXY_REPORT_GOLDEN;
    std::string out;
    const std::string parse = std::string(GAMUTXY_PYTHON3) +
                              " -c 'import json,sys,math; d=json.load(sys.stdin); "
                              "print(len(d[\"displays\"]), all(math.isfinite(v) for x in "
                              "d[\"displays\"] for v in x[\"volumes\"].values()))' < " +
                              GAMUTXY_REPORT_GOLDEN "/hdr-volumes.json";
    std::FILE* p = popen(parse.c_str(), "r");
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, p), nullptr);
    pclose(p);
    EXPECT_EQ(std::string(line), "5 True\n");
}

// The RGBW LCD's file, XYZ in cd/m2: its row, at its white's 698.7 cd/m2 and black 0.724.
TEST(HdrVolumesProgram, MeasuredDisplay)
{
    std::string out;
    ASSERT_EQ(run_report("--hdr-volumes --csv --measurements " + idms + "/rgbw_lcd_602.txt", out),
              0)
        << out;
    EXPECT_NE(out.find("peak_cd_m2,rgbw_lcd_602,,698.70"), std::string::npos) << out;
    EXPECT_NE(out.find("black_cd_m2,rgbw_lcd_602,,0.724"), std::string::npos) << out;
    EXPECT_NE(out.find("levels,rgbw_lcd_602,,11\n"), std::string::npos) << out;
    EXPECT_NE(out.find("percent_of_reference_inside,rgbw_lcd_602,bt2020-10000,"),
              std::string::npos);
}

TEST(HdrVolumesProgram, Refusals)
{
    const struct {
        std::string args, reason;
    } cases[] = {
        {"--measurements " + idms + "/synthetic_srgb_602.txt", "no absolute luminance"},
        {"--display tv=rec2020,1000,1000", "black 1000 cd/m2 at or above the peak 1000"},
        {"--display tv=rec2020,-1,0", "must not be negative"},
        {"--display tv=rec2020,inf,0", "'inf' is not a finite number"},
        {"--display tv=rec2020,10001,0", "beyond PQ's 10000"},
        {"--profile x.icc", "a profile gives no absolute luminance"},
        {"--reference nothing", "--reference nothing: none of bt709-100"},
        {"--display bt709-100=srgb,100,0", "the name of a built-in reference"},
        {"--volumes", "give one of --volumes and --hdr-volumes"},
        {"--five-point", "--five-point models the --measurements files: give one"},
        {"--space s=0.64,0.33,0.3,0.6,0.15,0.06,0.3127,0.329", "for a --display NAME=SPACE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        std::string out;
        EXPECT_EQ(run_report("--hdr-volumes " + c.args, out), 2);
        EXPECT_NE(out.find(c.reason), std::string::npos) << out;
        EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
    }
    // The synthetic sRGB file given a luminance: negative, not a number, beyond PQ's peak.
    const std::string srgb = golden_text(idms + "/synthetic_srgb_602.txt");
    const struct {
        const char *keyword, *reason;
    } files[] = {
        {"LUMINANCE_XYZ_CDM2 \"-95 -100 -108\"", "line 2: LUMINANCE_XYZ_CDM2 is '-95 -100 -108'"},
        {"LUMINANCE_XYZ_CDM2 \"nan nan nan\"", "line 2: LUMINANCE_XYZ_CDM2 is 'nan nan nan'"},
        {"LUMINANCE_XYZ_CDM2 \"9500 20000 10800\"", "peak 20000 cd/m2 beyond PQ's 10000"},
    };
    const std::string path = testing::TempDir() + "hdr-luminance.txt";
    for (const auto& f : files) {
        SCOPED_TRACE(f.keyword);
        std::ofstream(path, std::ios::binary) << "CGATS.17\n"
                                              << f.keyword << "\n"
                                              << srgb.substr(srgb.find('\n') + 1);
        std::string out;
        EXPECT_EQ(run_report("--hdr-volumes --measurements " + path, out), 2);
        EXPECT_NE(out.find(f.reason), std::string::npos) << out;
        EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
    }
    std::remove(path.c_str());
    // A user's space named in a --display.
    std::string out;
    EXPECT_EQ(run_report("--hdr-volumes --csv --space s=0.64,0.33,0.3,0.6,0.15,0.06,0.3127,0.329 "
                         "--display tv=s,100,0 --reference bt709-100",
                         out),
              0)
        << out;
    EXPECT_NE(out.find("percent_of_reference_inside,tv,bt709-100,"), std::string::npos) << out;
    EXPECT_EQ(run_report("--display tv=rec2020,1000,0", out), 2);
    EXPECT_NE(out.find("--display and --five-point go with --hdr-volumes"), std::string::npos);
}
