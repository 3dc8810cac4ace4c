// Runs a program as a test needs it: its arguments, an environment, and its standard
// output and error into files.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

extern char** environ;

// This process's environment without the variables whose "NAME=" starts an entry of drop.
inline std::vector<std::string> environment_without(const std::vector<std::string>& drop)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; e++) {
        bool keep = true;
        for (const std::string& d : drop)
            keep = keep && std::strncmp(*e, d.c_str(), d.size()) != 0;
        if (keep)
            env.push_back(*e);
    }
    return env;
}

// The strings as an argv or envp array: their C strings, then a null pointer. The strings
// must outlive it.
inline std::vector<char*> null_terminated(const std::vector<std::string>& strings)
{
    std::vector<char*> array;
    for (const std::string& s : strings)
        array.push_back(const_cast<char*>(s.c_str()));
    array.push_back(nullptr);
    return array;
}

// Runs argv[0] (a path) with the arguments and the environment; standard output and
// error go to the files named (made or truncated), or stay this process's where a name
// is empty. The exit status, or -1 if the program could not start or did not exit.
inline int run_program(const std::vector<std::string>& args, const std::vector<std::string>& env,
                       const std::string& out, const std::string& err)
{
    std::vector<char*> argv = null_terminated(args), envp = null_terminated(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!out.empty())
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    if (!err.empty())
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    pid_t pid;
    int status = 0;
    const bool started =
        posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (started)
        waitpid(pid, &status, 0);
    return started && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
