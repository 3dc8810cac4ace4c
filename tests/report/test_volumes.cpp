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
