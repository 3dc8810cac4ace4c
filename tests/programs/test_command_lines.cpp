// What the three programs make of a command line typed by hand: an option a key or two
// off gets the one it was meant to be, in the one line and status 2 of any unknown option;
// a list with a blank after its commas means what it means without them; gamutxy-render
// writes no picture under a name that says another format.
#include "tests/programs/programs.h"
#include "tests/support/testing.h"

namespace {

const std::string viewer = GAMUTXY_BIN, render = GAMUTXY_RENDER_BIN, report = GAMUTXY_REPORT_BIN;

TEST(MisspeltOptions, GetTheClosestOptionOrNone)
{
    const struct {
        const std::string& program;
        std::vector<std::string> args;
        const char* line; // the whole of standard error
    } cases[] = {
        {report,
         {"--volume"},
         "gamutxy-report: unknown option '--volume' (did you mean --volumes?)"},
        {report,
         {"--volmues"},
         "gamutxy-report: unknown option '--volmues' (did you mean --volumes?)"},
        {report, {"--jsn"}, "gamutxy-report: unknown option '--jsn' (did you mean --json?)"},
        {report,
         {"--Inside"},
         "gamutxy-report: unknown option '--Inside' (did you mean --inside?)"},
        {report,
         {"--referencse", "srgb"},
         "gamutxy-report: unknown option '--referencse' (did you mean --reference?)"},
        {report,
         {"-monte-carlo", "10"},
         "gamutxy-report: unknown option '-monte-carlo' (did you mean --monte-carlo?)"},
        {report, {"--bogus"}, "gamutxy-report: unknown option '--bogus' (see --help)"},
        {report, {"--lib"}, "gamutxy-report: unknown option '--lib' (did you mean --lab?)"},
        {report, {"--x"}, "gamutxy-report: unknown option '--x' (see --help)"},
        {render,
         {"--overlay", "srgb", "--surfac", "-o", "a.png"},
         "gamutxy-render: unknown option '--surfac' (did you mean --surface?)"},
        {render,
         {"--meshspace", "xyz"},
         "gamutxy-render: unknown option '--meshspace' (did you mean --mesh-space?)"},
        {render,
         {"--elevaton", "30"},
         "gamutxy-render: unknown option '--elevaton' (did you mean --elevation?)"},
        {render,
         {"--colour", "-o", "a.png"},
         "gamutxy-render: unknown option '--colour' (see --help)"},
        {render, {"-x", "-o", "a.png"}, "gamutxy-render: unknown option '-x' (see --help)"},
        {viewer,
         {"--overlya", "srgb"},
         "gamutxy: unknown option '--overlya' (did you mean --overlay?)"},
        {viewer,
         {"--display", ":1"},
         "gamutxy: unknown option '--display' (did you mean -display?)"},
        {viewer, {"--volumes"}, "gamutxy: unknown option '--volumes' (see --help)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        TempDir dir;
        const Finished r = run_in(dir, c.program, c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, std::string(c.line) + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(dir.files(), std::vector<std::string>{});
    }
}

// Each list with blanks after its commas (and around its items) gives what it gives
// without them: the same bytes on standard output, the same picture.
TEST(CommaLists, TakeABlankAfterEachComma)
{
    const std::string space = "panel=0.68,0.32,0.265,0.69,0.15,0.06,0.3127,0.329";
    const std::string spaced = "panel=0.68, 0.32, 0.265, 0.69, 0.15, 0.06, 0.3127, 0.329";
    const struct {
        const std::string& program;
        std::vector<std::string> tight, loose;
    } cases[] = {
        {render,
         {"--overlay", "srgb,rec2020,pointer", "-o", "p.png"},
         {"--overlay", "srgb, rec2020 ,\tpointer", "-o", "p.png"}},
        {render,
         {"--rings", "srgb,rec2020", "-o", "p.png"},
         {"--rings", " srgb, rec2020 ", "-o", "p.png"}},
        {render,
         {"--space", space, "--surface", "-o", "p.png"},
         {"--space", spaced, "--surface", "-o", "p.png"}},
        {render,
         {"--space", space, "--solid", "panel", "-o", "p.png"},
         {"--space", space, "--solid", " panel", "-o", "p.png"}},
        {render,
         {"--space", space, "--view", "lab", "--wire", "panel", "-o", "p.png"},
         {"--space", space, "--view", "lab", "--wire", "panel ", "-o", "p.png"}},
        {report,
         {"--volumes", "--reference", "srgb,adobe-rgb", "--csv"},
         {"--volumes", "--reference", "srgb, adobe-rgb", "--csv"}},
        {report,
         {"--volumes", "--space", space, "--csv"},
         {"--volumes", "--space", spaced, "--csv"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loose[0] + " " + c.loose[1]);
        TempDir a, b;
        const Finished tight = run_in(a, c.program, c.tight), loose = run_in(b, c.program, c.loose);
        EXPECT_EQ(tight.status, 0) << tight.err;
        EXPECT_EQ(loose.status, 0) << loose.err;
        EXPECT_EQ(loose.err, tight.err);
        EXPECT_TRUE(loose.out == tight.out);
        EXPECT_EQ(b.files(), a.files());
        for (const std::string& f : a.files())
            EXPECT_TRUE(file_contents(b / f) == file_contents(a / f)) << f;
    }
}

// An empty item is still refused, a blank after the comma notwithstanding.
TEST(CommaLists, AnEmptyItemIsStillRefused)
{
    const struct {
        const std::string& program;
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {render,
         {"--overlay", "srgb, ", "-o", "p.png"},
         "gamutxy-render: --overlay takes spaces 1..5, srgb, p3-d65, adobe-rgb, rec2020, model5, "
         "ntsc, dci-p3, prophoto, acescg or pointer with commas between, not ''"},
        {render,
         {"--rings", "srgb, ", "-o", "p.png"},
         "gamutxy-render: --rings takes GAMUT or GAMUT,REFERENCE, not 'srgb, '"},
        {report,
         {"--volumes", "--reference", "srgb, ,pointer"},
         "gamutxy-report: --reference needs a comma-separated list of names, not 'srgb, ,pointer'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        TempDir dir;
        const Finished r = run_in(dir, c.program, c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, std::string(c.line) + "\n");
        EXPECT_EQ(dir.files(), std::vector<std::string>{});
    }
}

// -o takes .png and .svg in any case; another extension, or none, is refused before
// anything is drawn, and no file is made.
TEST(RenderOutput, NamesOfOtherFormatsAreRefused)
{
    const struct {
        std::vector<std::string> args;
        const char* name; // refused; empty: written, as args name it
    } cases[] = {
        {{"-o", "view.jpg"}, "view.jpg"},
        {{"-o", "view.png.bak"}, "view.png.bak"},
        {{"-o", "view"}, "view"},
        {{"--rings", "srgb", "-o", "rings.pdf"}, "rings.pdf"},
        {{"--view", "lab", "-o", "lab.Jpeg"}, "lab.Jpeg"},
        {{"--model", "1", "-o", "VIEW.PNG"}, ""},
        {{"--rings", "srgb", "-o", "rings.Svg"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        TempDir dir;
        const Finished r = run_in(dir, render, c.args);
        if (c.name[0] == '\0') {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(dir.files(), std::vector<std::string>{c.args.back()});
            continue;
        }
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "gamutxy-render: -o writes .png or .svg files (- for standard output), "
                         "not '" +
                             std::string(c.name) + "'\n");
        EXPECT_EQ(dir.files(), std::vector<std::string>{});
    }
}

} // namespace
