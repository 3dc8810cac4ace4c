// The start-up options of gamutxy (--illuminant, --observer, --diagram): what they take
// out of argv, their errors, and the key U and its summary line in a run they extend.
#include <string>
#include <vector>

#include "app/shell.h"
#include "colorimetry/colorimetry.h"
#include "state/state.h"
#include "tests/support/testing.h"

using StartUp = Registered;

static std::string joined(int argc, char** argv)
{
    std::string s;
    for (int i = 0; i < argc; i++)
        s += (i ? " " : "") + std::string(argv[i]);
    return s;
}

// Each command line: what stays for glutInit, in order, and what was read; or the one
// line of a wrong or missing value.
TEST_F(StartUp, TakesItsOptionsOutOfArgvAndLeavesTheRest)
{
    const struct {
        std::vector<std::string> args;
        const char* left; // argv after, or the message
        const char* illuminant;
        int observer, plane;
        bool ok;
    } cases[] = {
        {{"gamutxy"}, "gamutxy", "D65", 2, 0, true},
        {{"gamutxy", "-display", ":3", "-sync"}, "gamutxy -display :3 -sync", "D65", 2, 0, true},
        {{"gamutxy", "--illuminant", "A"}, "gamutxy", "A", 2, 0, true},
        {{"gamutxy", "-iconic", "--observer", "10", "-gldebug", "--diagram", "uv"},
         "gamutxy -iconic -gldebug",
         "D65",
         10,
         2,
         true},
        {{"gamutxy", "--diagram", "triangle", "--illuminant", "D5003", "-direct"},
         "gamutxy -direct",
         "D5003",
         2,
         1,
         true},
        {{"gamutxy", "--illuminant", "D65", "--illuminant", "F2"}, "gamutxy", "F2", 2, 0, true},
        {{"gamutxy", "--illuminant", "G"},
         "--illuminant must be one of D65, D50, D55, D75, A, C, E, F1..F12, D4000..D25000, not "
         "'G'",
         "",
         0,
         0,
         false},
        {{"gamutxy", "--observer", "2deg"},
         "--observer must be 2 or 10, not '2deg'",
         "",
         0,
         0,
         false},
        {{"gamutxy", "--diagram", "XY"},
         "--diagram must be xy, triangle or uv, not 'XY'",
         "",
         0,
         0,
         false},
        {{"gamutxy", "--diagram"}, "--diagram needs a value: xy, triangle or uv", "", 0, 0, false},
        {{"gamutxy", "--observer", ""}, "--observer needs a value: 2 or 10", "", 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        std::vector<std::string> store = c.args;
        std::vector<char*> argv;
        for (std::string& a : store)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int argc = (int)c.args.size();
        StartOptions o;
        char error[256] = "";
        ASSERT_EQ(take_start_options(argc, argv.data(), o, error, sizeof error), c.ok);
        if (!c.ok) {
            EXPECT_STREQ(error, c.left);
            continue;
        }
        EXPECT_EQ(joined(argc, argv.data()), c.left);
        EXPECT_EQ(argv[argc], nullptr);
        EXPECT_STREQ(o.illuminant, c.illuminant);
        EXPECT_EQ(o.observer, c.observer);
        EXPECT_EQ(o.plane, c.plane);
    }
}

// With no options the run is the default one; with --diagram uv it starts there, and
// U reaches u'v' again after X or Z, while X and Z keep their meaning.
TEST_F(StartUp, KeyUOnlyInAnExtendedRun)
{
    use_start_options(StartOptions{});
    EXPECT_EQ(extended, 0);
    EXPECT_EQ(plane, 0);
    EXPECT_TRUE(default_selection());
    go = 0;
    keyboard('U', 0, 0);
    keyboard('u', 0, 0);
    EXPECT_EQ(plane, 0);
    EXPECT_EQ(go, 0);

    StartOptions o;
    char error[256];
    ASSERT_TRUE(parse_start_value("--diagram", "uv", o, error, sizeof error));
    use_start_options(o);
    EXPECT_EQ(extended, 1);
    EXPECT_EQ(plane, 2);
    const struct {
        unsigned char key;
        int plane;
    } keys[] = {{'X', 0}, {'u', 2}, {'Z', 1}, {'U', 2}, {'x', 0}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        go = 0;
        keyboard(k.key, 0, 0);
        EXPECT_EQ(plane, k.plane);
        EXPECT_EQ(go, 1);
    }
}

TEST_F(StartUp, KeySummaryListsUOnlyInAnExtendedRun)
{
    const std::string default_summary =
        "Gamuts projected on the xy plane\n[1]: sRGB\n[2]: P3-D65\n"
        "[3]: Adobe RGB\n[4]: Rec. 2020\n[5]: Optimal solid\n"
        "[W/S]: wireframe / surface model\n[X/Z]: xy / X+Y+Z=const\n";
    testing::internal::CaptureStderr();
    print_key_summary();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              default_summary + "[ESC]: close the window\n");
    extended = 1;
    testing::internal::CaptureStderr();
    print_key_summary();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              default_summary + "[U]: u'v'\n[0]: no solid\n[ESC]: close the window\n");
}
