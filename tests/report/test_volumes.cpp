// gamutxy-report --volumes: the program's table against the library's figures, in all
// three formats, and a measurement file that is not a display's volume measurement.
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

static int run_report(const std::string& args, std::string& out)
{
    const std::string command = GAMUTXY_REPORT_BIN " " + args + " 2>&1";
    std::FILE* p = popen(command.c_str(), "r");
    out.clear();
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
    EXPECT_NE(out.find("sRGB             D65         830812   100.00"), std::string::npos) << out;
    ASSERT_EQ(run_report("--volumes --method converged --adaptation none", out), 0) << out;
    EXPECT_EQ(out.rfind("CIELAB volume, method converged, adaptation none:", 0), 0u) << out;
    ASSERT_EQ(run_report("--volumes --json", out), 0) << out;
    EXPECT_NE(out.find("\"method\": \"idms\", \"adaptation\": \"bradford\""), std::string::npos);
    EXPECT_NE(out.find("\"key\": \"rec2020\""), std::string::npos);
    ASSERT_EQ(run_report("--volumes --json | python3 -m json.tool > /dev/null", out), 0) << out;
}

// A file in the lenient layout is a row of the default table, but the volume table wants
// the standard's: one line naming the file and the line, status 2, nothing on stdout.
TEST(ReportVolumes, AFileNotInTheStandardsLayoutIsRefused)
{
    const std::filesystem::path dir = testing::TempDir();
    const std::string path = (dir / "grid5.ti3").string();
    {
        std::ofstream f(path);
        f << "CTI3\n\nNUMBER_OF_FIELDS 6\nBEGIN_DATA_FORMAT\nRGB_R RGB_G RGB_B XYZ_X XYZ_Y "
             "XYZ_Z\nEND_DATA_FORMAT\nNUMBER_OF_SETS 8\nBEGIN_DATA\n";
        for (int c = 0; c < 8; c++)
            f << 100 * (c & 1) << " " << 100 * (c >> 1 & 1) << " " << 100 * (c >> 2 & 1) << " "
              << 10 + 20 * (c & 1) + 30 * (c >> 1 & 1) << " " << 10 + 25 * (c & 1) + 60 * (c >> 1 & 1) + 5 * (c >> 2 & 1)
              << " " << 10 + 80 * (c >> 2 & 1) << "\n";
        f << "END_DATA\n";
    }
    std::string out;
    EXPECT_EQ(run_report("--measurements " + path, out), 0) << out;
    EXPECT_EQ(run_report("--volumes --measurements " + path, out), 2);
    EXPECT_EQ(out, "gamutxy-report: " + path +
                       ": line 17: 8 patches: a display's volume measurement has 602 (the RGB "
                       "cube's surface at 11 levels an edge)\n");
}
