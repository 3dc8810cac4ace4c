// gamutxy-report run as a user runs it, for the tests of the program itself.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

// The program through the shell with `input` on its standard input and its standard error
// joined to its standard output before `args` (which may redirect standard output alone:
// "--csv > /dev/full"); what it wrote, and its exit status (-1 when it did not exit).
inline int run_report(const std::string& args, std::string& out, const std::string& input = "")
{
    const std::string command = "printf '" + input + "' | " GAMUTXY_REPORT_BIN " 2>&1 " + args;
    std::FILE* p = popen(command.c_str(), "r");
    out.clear();
    if (p == nullptr)
        return -1;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
