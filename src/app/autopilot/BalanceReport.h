#pragma once

#include <cstdint>
#include <string>

namespace pinfall {

class BalanceRecorder;

// The balance report of one autopilot run: the JSON a designer's tools read, and the short
// table printed at the end of the run.
class BalanceReport {
  public:
    // What the run was, for the report's head.
    struct RunInfo {
        std::uint64_t seed = 1;
        std::string scene;  // the file, or "alley (embedded)"
        double seconds = 0.0;
        double wallSeconds = 0.0;
        double autopilotMicrosPerFrame = 0.0;
    };

    static std::string Json(const BalanceRecorder& books, const RunInfo& run);
    static std::string Table(const BalanceRecorder& books, const RunInfo& run);
    // The longest stretch between two purchases after the first one, in game seconds.
    static double LongestGap(const BalanceRecorder& books);
};

}  // namespace pinfall
