#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace pinfall::test {

// How a command run through the shell ended, and what it printed (standard output and
// error together).
struct ProgramRun {
    int status = -1;  // its exit status, or -1 when it did not exit by itself
    std::string output;
};

// Runs `command` through the shell and collects what it printed.
inline ProgramRun RunShell(const std::string& command) {
    ProgramRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) {
        run.output.append(buffer, n);
    }
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The same, adding what it printed to `output`; returns its exit status.
inline int RunShell(const std::string& command, std::string& output) {
    ProgramRun run = RunShell(command);
    output += run.output;
    return run.status;
}

}  // namespace pinfall::test
