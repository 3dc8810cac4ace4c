// The viewer's --help and --version, run as a user runs them, with no display: they must
// answer before any window is opened, and every other command line must reach GLUT.
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/shell.h"
#include "tests/render/temp_dir.h"
#include "tests/support/spawn.h"
#include "tests/support/testing.h"

namespace {

struct Finished {
    int status; // the exit status, or -1 if the program did not exit
    std::string out, err;
};

// Runs the viewer with the arguments and without DISPLAY, its output into files.
Finished run_viewer(const std::vector<std::string>& args)
{
    TempDir dir;
    std::vector<std::string> argv = {GAMUTXY_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string out = dir / "stdout", err = dir / "stderr";
    const int status = run_program(argv, environment_without({"DISPLAY="}), out, err);
    return {status, file_contents(out), file_contents(err)};
}

const char* const summary_start = "Gamuts projected on the xy plane\n[1]: sRGB\n";

TEST(ViewerOptions, HelpAndVersionAnswerWithoutADisplay)
{
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--help"}, viewer_usage},
        {{"--version"}, viewer_version},
        {{"--version", "-display", ":1"}, viewer_version},
        {{"--illuminant", "A", "--help"}, viewer_usage}, // after the start-up options too
        {{"--observer", "10", "--version"}, viewer_version},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const Finished r = run_viewer(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(std::string(viewer_version), "gamutxy " GAMUTXY_VERSION "\n");
}

// Anything but a first argument of exactly --help or --version, or an option of ours, is
// the viewer's usual start: the key summary, then GLUT finds no display and ends the
// process with 1. An unknown option of two dashes is refused: one line, status 2.
TEST(ViewerOptions, EveryOtherCommandLineStartsTheViewer)
{
    const struct {
        const char* option;
        const char* hint;
    } unknown[] = {
        {"--help=1", "(see --help)"},
        {"--Version", "(did you mean --version?)"}, // one of ours, nearly
        {"--volume", "(see --help)"},
    };
    for (const auto& u : unknown) {
        const Finished r = run_viewer({u.option});
        EXPECT_EQ(r.status, 2) << u.option;
        EXPECT_EQ(r.err, "gamutxy: unknown option '" + std::string(u.option) + "' " + u.hint + "\n");
    }
    const std::vector<std::string> cases[] = {
        {}, {"-sync", "--help"}, {"-sync", "--version"}, {"-help"}, {"-geometry", "400x300"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::Message()
                     << args.size() << " arguments" << (args.empty() ? "" : ", first " + args[0]));
        const Finished r = run_viewer(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind(summary_start, 0), 0u) << r.err;
    }
}

} // namespace
