#pragma once

#include <cstdlib>
#include <cstring>

namespace pinfall::bench {

// True when scripts/run-benchmarks only checks that every benchmark runs
// (PINFALL_BENCH_QUICK=1): a benchmark that repeats a fixed, long batch of work then does
// a small part of it.
inline bool QuickRun() {
    const char* quick = std::getenv("PINFALL_BENCH_QUICK");
    return quick != nullptr && std::strcmp(quick, "1") == 0;
}

}  // namespace pinfall::bench
