// The game's own float functions beside the C library's (glibc's libm, reached through its
// own handle, since the program's sinf and the rest are the game's): time per call over
// arguments of the ranges the game and Bullet pass.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/FloatMaths.h"
#include "platform/core/Random.h"

namespace pinfall {
namespace {

constexpr std::size_t kArguments = 1024;

// Arguments drawn once: angles of a few turns, coordinates, damping bases and time steps.
struct Arguments {
    std::array<float, kArguments> angle;
    std::array<float, kArguments> unit;
    std::array<float, kArguments> coordinate;
    std::array<float, kArguments> otherCoordinate;
    std::array<float, kArguments> damping;
    std::array<float, kArguments> step;
    Arguments() {
        Random random(7);
        for (std::size_t i = 0; i < kArguments; ++i) {
            angle[i] = random.Range(-12.0f, 12.0f);
            unit[i] = random.Range(-1.0f, 1.0f);
            coordinate[i] = random.Range(-20.0f, 20.0f);
            otherCoordinate[i] = random.Range(-20.0f, 20.0f);
            damping[i] = random.Range(0.5f, 1.0f);
            step[i] = random.Range(0.001f, 0.05f);
        }
    }
};
const Arguments& TheArguments() {
    static const Arguments arguments;
    return arguments;
}

// libm's function of that name, not the program's.
template <class Function>
Function LibmFunction(const char* name) {
    static void* libm = dlopen("libm.so.6", RTLD_NOW);
    void* symbol = libm != nullptr ? dlsym(libm, name) : nullptr;
    if (symbol == nullptr) {
        std::fprintf(stderr, "libm.so.6 has no %s\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(symbol);
}

using Unary = float (*)(float);
using Binary = float (*)(float, float);

// Calls per second of a one-argument function over `values`.
void RunUnary(benchmark::State& state, Unary f, const std::array<float, kArguments>& values) {
    for (auto _ : state) {
        for (float v : values) {
            benchmark::DoNotOptimize(f(v));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kArguments));
}

// Calls per second of a two-argument function over pairs of `first` and `second`.
void RunBinary(benchmark::State& state, Binary f, const std::array<float, kArguments>& first,
               const std::array<float, kArguments>& second) {
    for (auto _ : state) {
        for (std::size_t i = 0; i < kArguments; ++i) {
            benchmark::DoNotOptimize(f(first[i], second[i]));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kArguments));
}

// Each function, the game's and libm's in turn, on the same arguments.
void RegisterPairs() {
    const Arguments& a = TheArguments();
    struct UnaryPair {
        const char* name;
        const char* libmName;
        Unary ours;
        const std::array<float, kArguments>* values;
    };
    const UnaryPair unary[] = {
        {"Sin", "sinf", Sin, &a.angle},   {"Cos", "cosf", Cos, &a.angle},
        {"Tan", "tanf", Tan, &a.unit},    {"Atan", "atanf", Atan, &a.coordinate},
        {"Asin", "asinf", Asin, &a.unit}, {"Acos", "acosf", Acos, &a.unit},
        {"Exp", "expf", Exp, &a.unit},    {"Log", "logf", Log, &a.damping},
    };
    for (const UnaryPair& p : unary) {
        const Unary libm = LibmFunction<Unary>(p.libmName);
        const auto* values = p.values;
        benchmark::RegisterBenchmark(
            (std::string(p.name) + "/game").c_str(),
            [f = p.ours, values](benchmark::State& state) { RunUnary(state, f, *values); });
        benchmark::RegisterBenchmark(
            (std::string(p.name) + "/libm").c_str(),
            [libm, values](benchmark::State& state) { RunUnary(state, libm, *values); });
    }
    const Binary libmAtan2 = LibmFunction<Binary>("atan2f");
    const Binary libmPow = LibmFunction<Binary>("powf");
    benchmark::RegisterBenchmark("Atan2/game", [&a](benchmark::State& state) {
        RunBinary(state, Atan2, a.coordinate, a.otherCoordinate);
    });
    benchmark::RegisterBenchmark("Atan2/libm", [&a, libmAtan2](benchmark::State& state) {
        RunBinary(state, libmAtan2, a.coordinate, a.otherCoordinate);
    });
    // Bullet's damping: a factor below one to the power of the time step.
    benchmark::RegisterBenchmark(
        "Pow/game", [&a](benchmark::State& state) { RunBinary(state, Pow, a.damping, a.step); });
    benchmark::RegisterBenchmark("Pow/libm", [&a, libmPow](benchmark::State& state) {
        RunBinary(state, libmPow, a.damping, a.step);
    });
}

}  // namespace
}  // namespace pinfall

int main(int argc, char** argv) {
    pinfall::RegisterPairs();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
