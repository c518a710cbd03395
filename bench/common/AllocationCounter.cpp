#include "common/AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The C library's own allocator under its internal names; the definitions below take over
// the public ones for the whole program, count, and hand on.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

// Relaxed: a count for measuring, and another thread (audio) may allocate too.
std::atomic<std::size_t> g_count{0};
std::atomic<bool> g_trapArmed{false};

}  // namespace

// Where a debugger stops for each allocation while the trap is armed.
extern "C" __attribute__((noinline)) void pinfall_allocation_trap() {
    asm volatile("");
}

namespace {

void Count() {
    g_count.fetch_add(1, std::memory_order_relaxed);
    if (g_trapArmed.load(std::memory_order_relaxed)) {
        pinfall_allocation_trap();
    }
}

}  // namespace

extern "C" void* malloc(std::size_t size) {
    Count();
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) {
    Count();
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* p, std::size_t size) {
    Count();
    return __libc_realloc(p, size);
}

extern "C" void* memalign(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

extern "C" int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    // The same checks as the C library's: a power of two, a multiple of a pointer's size.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) {
        return EINVAL;
    }
    Count();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) {
        return ENOMEM;
    }
    *out = p;
    return 0;
}

namespace pinfall::bench {

std::size_t AllocationCount() {
    return g_count.load(std::memory_order_relaxed);
}

void ArmAllocationTrap(bool armed) {
    g_trapArmed.store(armed, std::memory_order_relaxed);
}

bool AllocationTrapWanted() {
    const char* wanted = std::getenv("PINFALL_BENCH_ALLOCATION_TRAP");
    return wanted != nullptr && std::strcmp(wanted, "1") == 0;
}

}  // namespace pinfall::bench
