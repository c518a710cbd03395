#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/HeadlessRun.h"

using pinfall::CommandLine;

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine options;
    std::string error;
    if (!CommandLine::Parse(args, options, error)) {
        std::fprintf(stderr, "pinfall: %s\n%s", error.c_str(), CommandLine::Usage());
        return 2;
    }
    switch (options.mode) {
        case CommandLine::Mode::Help:
            std::fputs(CommandLine::Usage(), stdout);
            return 0;
        case CommandLine::Mode::Headless:
            return pinfall::RunHeadless(options);
        case CommandLine::Mode::Window:
            // The window is not built yet: play the headless mode instead.
            std::puts("pinfall: no window yet; running 10 seconds headless instead");
            options.seconds = options.seconds.value_or(10.0);
            return pinfall::RunHeadless(options);
        case CommandLine::Mode::CheckScene:
        case CommandLine::Mode::Screenshot:
        case CommandLine::Mode::BenchRender:
            std::fprintf(stderr, "pinfall: this mode is not built yet\n");
            return 2;
    }
    return 2;
}
