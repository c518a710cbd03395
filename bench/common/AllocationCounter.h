#pragma once

#include <cstddef>

namespace pinfall::bench {

// Heap allocations the whole process has made since it started, ours and the libraries'
// alike: malloc, calloc, realloc, the aligned ones and operator new (which goes through
// malloc) each count once. A benchmark takes the difference around the frames it measures.
std::size_t AllocationCount();

}  // namespace pinfall::bench
