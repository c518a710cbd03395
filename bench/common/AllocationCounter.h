#pragma once

#include <cstddef>

namespace pinfall::bench {

// Heap allocations the whole process has made since it started, ours and the libraries'
// alike: malloc, calloc, realloc, the aligned ones and operator new (which goes through
// malloc) each count once. A benchmark takes the difference around the frames it measures.
std::size_t AllocationCount();

// Finding where allocations come from: while armed, every allocation also calls
// pinfall_allocation_trap(), an empty function kept out of line for a debugger to stop in
// (`gdb -ex 'break pinfall_allocation_trap'`, then `bt` at each stop). Benchmarks arm it
// around the frames they measure when PINFALL_BENCH_ALLOCATION_TRAP=1 is set.
void ArmAllocationTrap(bool armed);
bool AllocationTrapWanted();

}  // namespace pinfall::bench
