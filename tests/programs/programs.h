// The three programs run as a user runs them, with no display, for the tests of what they
// say: their --help against their manual pages, their answers to a misspelt option.
#pragma once

#include <string>
#include <vector>

#include "tests/render/temp_dir.h"
#include "tests/support/spawn.h"

struct Program {
    const char* name; // as its manual page is named
    const char* path;
};

inline const std::vector<Program>& programs()
{
    static const std::vector<Program> all = {
        {"gamutxy", GAMUTXY_BIN},
        {"gamutxy-render", GAMUTXY_RENDER_BIN},
        {"gamutxy-report", GAMUTXY_REPORT_BIN},
    };
    return all;
}

struct Finished {
    int status;
    std::string out, err;
};

// Runs the program with the arguments, without DISPLAY, in a folder of its own (which
// relative output names land in), standard input empty.
inline Finished run_in(const TempDir& dir, const std::string& path,
                       const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\" </dev/null",
                                     dir.path(), path};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string out = dir / ".stdout", err = dir / ".stderr";
    const int status = run_program(argv, environment_without({"DISPLAY="}), out, err);
    Finished f{status, file_contents(out), file_contents(err)};
    std::remove(out.c_str());
    std::remove(err.c_str());
    return f;
}

inline Finished run(const std::string& path, const std::vector<std::string>& args)
{
    TempDir dir;
    return run_in(dir, path, args);
}
