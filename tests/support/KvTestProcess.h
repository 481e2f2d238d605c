#pragma once

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

// Starts this test program afresh running the one (disabled) test `test`,
// with the environment of this one (without its GTEST_ settings, so the
// child is a program of that test whatever shard started it) and `extra`
// ("NAME=value") added; its output goes nowhere. A fork alone would not do:
// the child of a process with threads inherits its locks and its thread
// pools' books but not their threads, so work handed to a pool there may
// wait for ever. Only the exec runs between fork and exec. The child's id.
inline pid_t kvStartTestProcess(const std::string &test, const std::vector<std::string> &extra)
{
    std::vector<std::string> args = {"/proc/self/exe", "--gtest_filter=" + test, "--gtest_also_run_disabled_tests"};
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry(*e);
        if (!entry.starts_with("GTEST_"))
            env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    const auto pointers = [](std::vector<std::string> &strings) {
        std::vector<char *> out;
        for (std::string &s : strings)
            out.push_back(s.data());
        out.push_back(nullptr);
        return out;
    };
    std::vector<char *> argv = pointers(args);
    std::vector<char *> envp = pointers(env);
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(5);
    }
    ::close(quiet);
    return child;
}
