/*
 * Measures the game's own float functions against long double references and pins their exact
 * results. Sweep and NearQuarterTurns supply the arguments, UlpError turns a result and its
 * reference into an error in float spacings, and the first two tests hold that error to at most
 * one. Further tests compare special values bit for bit, check symmetries, and fold the results of
 * a fixed sweep into one digest. BitCopy underlies the sweep, the bit comparison and the digest
 * alike. On glibc a last test checks which definitions the C names such as sinf resolve to.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/FloatMaths.h"

#if defined(__GLIBC__)
#include <dlfcn.h>
#endif

namespace pinfall {
namespace {

// The bits of one type read as another (libc++ 13, the web build's, has no std::bit_cast).
template <class To, class From>
To BitCopy(From from) {
    // Types of different size would make the copy below read or write past one of them. Going
    // through memcpy keeps this defined, where a cast pointer would break the aliasing rules.
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kLargest = std::numeric_limits<float>::max();
constexpr float kSmallestSubnormal = std::numeric_limits<float>::denorm_min();

// A one-argument function beside the long double one it is measured against.
struct UnaryFunction {
    const char* name;
    float (*ours)(float);
    long double (*reference)(long double);
    // Both ends are inclusive, and Sweep adds them explicitly even when its stride steps over
    // them.
    float low;
    float high;
};

// The lambdas pick the long double overload and, having no captures, convert to plain function
// pointers. The range of Exp runs just past both limits: e^89 is about 4.5e38, above the largest
// float, and e^-104 is about 6.8e-46, less than half the smallest subnormal.
const UnaryFunction kUnaryFunctions[] = {
    {"Sin", Sin, [](long double x) { return std::sin(x); }, -kLargest, kLargest},
    {"Cos", Cos, [](long double x) { return std::cos(x); }, -kLargest, kLargest},
    {"Tan", Tan, [](long double x) { return std::tan(x); }, -kLargest, kLargest},
    {"Atan", Atan, [](long double x) { return std::atan(x); }, -kLargest, kLargest},
    {"Asin", Asin, [](long double x) { return std::asin(x); }, -1.0f, 1.0f},
    {"Acos", Acos, [](long double x) { return std::acos(x); }, -1.0f, 1.0f},
    {"Exp", Exp, [](long double x) { return std::exp(x); }, -104.0f, 89.0f},
    {"Log", Log, [](long double x) { return std::log(x); }, 0.0f, kLargest},
};

// The distance from `value` to the exact `reference` in units of the float spacing there.
double UlpError(float value, long double reference) {
    // An infinite reference has no spacing to divide by, so the result is either right, with error
    // 0, or gets an error far over the limit. For Exp(89) only +infinity scores 0.
    if (std::isinf(reference) || std::fabs(reference) > kLargest) {
        // Beyond the largest float the right answer is the infinity of that sign.
        return value == std::copysign(kInf, static_cast<float>(reference)) ? 0.0 : 1e9;
    }
    const long double magnitude = std::fabs(reference);
    int exponent = 0;
    // frexp writes the magnitude as m * 2^exponent with m from 0.5 up to but not including 1. For
    // 1.0 that gives exponent 1 and a spacing of 2^-23, the gap between 1.0 and the next float.
    std::frexp(magnitude, &exponent);
    // The spacing of floats of that magnitude: 2^(exponent - 24), no finer than subnormals.
    const long double ulp = std::ldexp(1.0L, std::max(exponent - 24, -149));
    return static_cast<double>(std::fabs(static_cast<long double>(value) - reference) / ulp);
}

// Every `stride`-th float between `low` and `high`, both signs, with the ends themselves.
std::vector<float> Sweep(float low, float high, std::uint32_t stride) {
    // The ends go in first and may come up again in the loop; duplicates only repeat a check.
    std::vector<float> values{low, high};
    for (float sign : {1.0f, -1.0f}) {
        // Consecutive bit patterns are consecutive floats, so a fixed stride gives every power of
        // two about the same share of samples, subnormals included. 0x7f800000 is the pattern of
        // infinity, which keeps the loop to finite values. The stride must stay small enough that
        // the last addition doesn't wrap round 32 bits.
        for (std::uint32_t bits = 0; bits < 0x7f800000u; bits += stride) {
            const float v = sign * BitCopy<float>(bits);
            // A low end of 0 lets -0 through as well, because -0.0f >= 0.0f holds.
            if (v >= low && v <= high) {
                values.push_back(v);
            }
        }
    }
    return values;
}

// Floats next to multiples of pi/2, where the reduction of the angle loses the most bits.
std::vector<float> NearQuarterTurns() {
    std::vector<float> values;
    const long double quarter = std::acos(-1.0L) / 2.0L;
    // Up to 4096 every multiple is taken, then k grows by 0.3 percent a turn, about 3000 more up
    // to 3e7. It is no longer whole by then, so floor brings it back to a true multiple before the
    // product.
    for (long double k = 1; k < 3.0e7L; k = k < 4096 ? k + 1 : k * 1.003L) {
        float v = static_cast<float>(std::floor(k) * quarter);
        for (int step = 0; step < 4; ++step) {
            // Starts four floats below the nearest one, so that the eight taken next are four
            // below, the nearest itself and three above.
            v = std::nextafter(v, -kInf);
        }
        for (int step = 0; step < 8; ++step, v = std::nextafter(v, kInf)) {
            values.push_back(v);
            values.push_back(-v);
        }
    }
    return values;
}

// The sweep's step through the floats. The web build's long double is a quadruple done in
// software, some fifty times slower, so there the sweep is sparser.
#if defined(__EMSCRIPTEN__)
constexpr std::uint32_t kSweepStride = 16381;
#else
// An odd stride keeps changing the low bits of the mantissa; a power of two, counted from zero,
// would leave them zero throughout. At 1021 a full range gives about 2.1 million floats of each
// sign.
constexpr std::uint32_t kSweepStride = 1021;
#endif

TEST(FloatMaths, EachFunctionIsWithinOneUlpOverItsDomain) {
    const std::vector<float> quarterTurns = NearQuarterTurns();
    for (const UnaryFunction& f : kUnaryFunctions) {
        std::vector<float> arguments = Sweep(f.low, f.high, kSweepStride);
        const std::string name = f.name;
        // These three have to reduce their angle by multiples of pi/2. For the others such
        // arguments mean nothing special, and for Asin and Acos nearly all would lie outside the
        // domain.
        if (name == "Sin" || name == "Cos" || name == "Tan") {
            arguments.insert(arguments.end(), quarterTurns.begin(), quarterTurns.end());
        }
        double worst = 0.0;
        float worstArgument = 0.0f;
        for (float x : arguments) {
            const double error = UlpError(f.ours(x), f.reference(x));
            if (!(error <= worst)) {
                worst = error;
                worstArgument = x;
            }
        }
        // Judged after the loop, so that a function gone wrong gives one message with one argument
        // to try, not one for each of millions of floats.
        EXPECT_LE(worst, 1.0) << f.name << "(" << worstArgument << ") = " << f.ours(worstArgument)
                              << ", exactly " << static_cast<double>(f.reference(worstArgument));
    }
}

TEST(FloatMaths, Atan2AndPowAreWithinOneUlpOverAGrid) {
    // This stride leaves 714 floats of each sign plus the two ends, 1430 in all, so the nested
    // loops compare about two million pairs.
    const std::vector<float> grid = Sweep(-kLargest, kLargest, 3000017);
    double atan2Worst = 0.0;
    double powWorst = 0.0;
    for (float y : grid) {
        for (float x : grid) {
            // Widening one argument is enough to select the long double overload; the other is
            // promoted along with it.
            const double a = UlpError(Atan2(y, x), std::atan2(static_cast<long double>(y), x));
            // Checked pair by pair, so a NaN result fails here too: a comparison with NaN is
            // false, and std::max below would keep the older worst value.
            EXPECT_LE(a, 1.0) << "Atan2(" << y << ", " << x << ")";
            atan2Worst = std::max(atan2Worst, a);
            // A negative base has a real power only for whole exponents, and a zero base may give
            // an infinity. Those cases are picked out by hand in the edge test.
            if (x > 0.0f) {
                const long double exact = std::pow(static_cast<long double>(x), y);
                const double p = UlpError(Pow(x, y), exact);
                EXPECT_LE(p, 1.0) << "Pow(" << x << ", " << y << ")";
                powWorst = std::max(powWorst, p);
            }
        }
    }
    // Powers the game's physics takes: a damping factor to the power of the time step.
    for (float base = 0.001f; base < 1.0f; base += 0.0137f) {
        // About 73 bases with some 2000 steps each. The step begins at 0, where the power must
        // come out as 1.
        for (float step = 0.0f; step < 2.0f; step += 0.001f) {
            const double p =
                UlpError(Pow(base, step), std::pow(static_cast<long double>(base), step));
            EXPECT_LE(p, 1.0) << "Pow(" << base << ", " << step << ")";
            powWorst = std::max(powWorst, p);
        }
    }
    EXPECT_LE(atan2Worst, 1.0);
    EXPECT_LE(powWorst, 1.0);
}

// An argument list and the exact float expected, compared bit for bit (signed zeros count).
struct EdgeCase {
    // Only a label for the failure message; the call itself has already run when the table is
    // built.
    const char* call;
    float value;
    float expected;
};

void ExpectSameBits(const EdgeCase& c) {
    if (std::isnan(c.expected)) {
        // A NaN can have many bit patterns, so any of them is accepted.
        EXPECT_TRUE(std::isnan(c.value)) << c.call << " = " << c.value;
    } else {
        // As floats, 0.0f and -0.0f compare equal. As integers they are 0 and 0x80000000, so a
        // lost sign shows.
        EXPECT_EQ(BitCopy<std::uint32_t>(c.value), BitCopy<std::uint32_t>(c.expected))
            << c.call << " = " << c.value << ", expected " << c.expected;
    }
}

TEST(FloatMaths, EdgesFollowTheCStandard) {
    // Nine significant digits are enough to single out one float, which the bit comparison relies
    // on here and in the table.
    const float pi = 3.14159265f;
    const float halfPi = 1.57079633f;
    // Some rows rest on rounding. 10^-46 is below half the smallest subnormal, so it becomes 0,
    // while 10^39 passes the largest float and becomes infinity. Floats as large as 1e30 are all
    // even whole numbers, so Pow(-2, 1e30) is positive infinity.
    const EdgeCase cases[] = {
        {"Sin(0)", Sin(0.0f), 0.0f},
        {"Sin(-0)", Sin(-0.0f), -0.0f},
        {"Sin(inf)", Sin(kInf), kNaN},
        {"Sin(NaN)", Sin(kNaN), kNaN},
        {"Sin(tiny)", Sin(kSmallestSubnormal), kSmallestSubnormal},
        {"Sin(-1e-20)", Sin(-1e-20f), -1e-20f},
        {"Cos(-0)", Cos(-0.0f), 1.0f},
        {"Cos(-inf)", Cos(-kInf), kNaN},
        {"Tan(-0)", Tan(-0.0f), -0.0f},
        {"Tan(inf)", Tan(kInf), kNaN},
        {"Atan(-0)", Atan(-0.0f), -0.0f},
        {"Atan(inf)", Atan(kInf), halfPi},
        {"Atan(-inf)", Atan(-kInf), -halfPi},
        {"Atan(1)", Atan(1.0f), 0.785398163f},
        {"Atan2(0, 0)", Atan2(0.0f, 0.0f), 0.0f},
        {"Atan2(-0, 0)", Atan2(-0.0f, 0.0f), -0.0f},
        {"Atan2(0, -0)", Atan2(0.0f, -0.0f), pi},
        {"Atan2(-0, -0)", Atan2(-0.0f, -0.0f), -pi},
        {"Atan2(0, -1)", Atan2(0.0f, -1.0f), pi},
        {"Atan2(-0, 1)", Atan2(-0.0f, 1.0f), -0.0f},
        {"Atan2(1, 0)", Atan2(1.0f, 0.0f), halfPi},
        {"Atan2(-1, -0)", Atan2(-1.0f, -0.0f), -halfPi},
        {"Atan2(inf, inf)", Atan2(kInf, kInf), 0.785398163f},
        {"Atan2(-inf, -inf)", Atan2(-kInf, -kInf), -2.35619449f},
        {"Atan2(1, -inf)", Atan2(1.0f, -kInf), pi},
        {"Atan2(-1, inf)", Atan2(-1.0f, kInf), -0.0f},
        {"Atan2(NaN, 1)", Atan2(kNaN, 1.0f), kNaN},
        {"Asin(1)", Asin(1.0f), halfPi},
        {"Asin(-0)", Asin(-0.0f), -0.0f},
        {"Asin(1.0000001)", Asin(1.0000001f), kNaN},
        {"Acos(1)", Acos(1.0f), 0.0f},
        {"Acos(-1)", Acos(-1.0f), pi},
        {"Acos(-2)", Acos(-2.0f), kNaN},
        {"Exp(0)", Exp(0.0f), 1.0f},
        {"Exp(-inf)", Exp(-kInf), 0.0f},
        {"Exp(inf)", Exp(kInf), kInf},
        {"Exp(89)", Exp(89.0f), kInf},
        {"Exp(-104)", Exp(-104.0f), 0.0f},
        {"Exp(1)", Exp(1.0f), 2.71828183f},
        {"Log(1)", Log(1.0f), 0.0f},
        {"Log(0)", Log(0.0f), -kInf},
        {"Log(-0)", Log(-0.0f), -kInf},
        {"Log(-1)", Log(-1.0f), kNaN},
        {"Log(inf)", Log(kInf), kInf},
        {"Log(tiny)", Log(kSmallestSubnormal), -103.278931f},
        {"Pow(NaN, 0)", Pow(kNaN, 0.0f), 1.0f},
        {"Pow(1, NaN)", Pow(1.0f, kNaN), 1.0f},
        {"Pow(2, NaN)", Pow(2.0f, kNaN), kNaN},
        {"Pow(2, 10)", Pow(2.0f, 10.0f), 1024.0f},
        {"Pow(-2, 3)", Pow(-2.0f, 3.0f), -8.0f},
        {"Pow(-2, 0.5)", Pow(-2.0f, 0.5f), kNaN},
        {"Pow(-1, inf)", Pow(-1.0f, kInf), 1.0f},
        {"Pow(0.5, inf)", Pow(0.5f, kInf), 0.0f},
        {"Pow(0.5, -inf)", Pow(0.5f, -kInf), kInf},
        {"Pow(2, -inf)", Pow(2.0f, -kInf), 0.0f},
        {"Pow(-0, -3)", Pow(-0.0f, -3.0f), -kInf},
        {"Pow(-0, -2)", Pow(-0.0f, -2.0f), kInf},
        {"Pow(-0, 3)", Pow(-0.0f, 3.0f), -0.0f},
        {"Pow(-0, 0.5)", Pow(-0.0f, 0.5f), 0.0f},
        {"Pow(-inf, 3)", Pow(-kInf, 3.0f), -kInf},
        {"Pow(-inf, -3)", Pow(-kInf, -3.0f), -0.0f},
        {"Pow(-inf, 2)", Pow(-kInf, 2.0f), kInf},
        {"Pow(inf, -1)", Pow(kInf, -1.0f), 0.0f},
        {"Pow(10, 39)", Pow(10.0f, 39.0f), kInf},
        {"Pow(-10, 39)", Pow(-10.0f, 39.0f), -kInf},
        {"Pow(10, -46)", Pow(10.0f, -46.0f), 0.0f},
        {"Pow(-2, 1e30)", Pow(-2.0f, 1e30f), kInf},
    };
    for (const EdgeCase& c : cases) {
        ExpectSameBits(c);
    }
    // Neither starting value has the bits expected below, so an output that SinCos left unwritten
    // would fail.
    float sine = 0.0f;
    float cosine = 0.0f;
    SinCos(-0.0f, sine, cosine);
    ExpectSameBits({"SinCos(-0).sine", sine, -0.0f});
    ExpectSameBits({"SinCos(-0).cosine", cosine, 1.0f});
}

TEST(FloatMaths, OddAndEvenFunctionsAreSymmetricBitForBit) {
    for (float x : Sweep(0.0f, kLargest, 40009)) {
        // An ASSERT leaves the test at the first mismatch, which spares a flood of messages. A NaN
        // on either side also fails, since it equals nothing.
        ASSERT_EQ(Sin(-x), -Sin(x)) << x;
        ASSERT_EQ(Cos(-x), Cos(x)) << x;
        ASSERT_EQ(Tan(-x), -Tan(x)) << x;
        ASSERT_EQ(Atan(-x), -Atan(x)) << x;
        ASSERT_EQ(Atan2(-x, 1.5f), -Atan2(x, 1.5f)) << x;
        // Above 1 the result is NaN, which would fail the comparison even when the function is
        // right.
        if (x <= 1.0f) {
            ASSERT_EQ(Asin(-x), -Asin(x)) << x;
        }
        float sine = 0.0f;
        float cosine = 0.0f;
        SinCos(x, sine, cosine);
        // The pair must match the single functions exactly, so callers can change from one form to
        // the other without changing a result.
        ASSERT_EQ(sine, Sin(x)) << x;
        ASSERT_EQ(cosine, Cos(x)) << x;
    }
}

// What the game's builds must agree on: a digest of the exact bits over a sweep. The native
// and web builds run this same test, so a compiler or flag that rounds differently (a fused
// multiply-add, a different reduction) fails it. A deliberate change to the functions
// changes the digest; the new one is what this test prints.
TEST(FloatMaths, GiveTheSameBitsOnEveryBuild) {
    std::uint64_t digest = 0xcbf29ce484222325u;
    const auto mix = [&digest](float v) {
        // The multiplication after each xor makes the order count, and unsigned arithmetic wraps
        // alike everywhere. Adding, removing or reordering a mix line below, or changing the
        // stride, therefore changes the digest even if no function did.
        digest = (digest ^ BitCopy<std::uint32_t>(v)) * 0x100000001b3u;
    };
    // The sweep gives 65282 arguments and ten results are mixed for each.
    for (float x : Sweep(-kLargest, kLargest, 65537)) {
        mix(Sin(x));
        mix(Cos(x));
        mix(Tan(x));
        mix(Atan(x));
        mix(Atan2(x, 0.75f));
        // Dividing by the largest float brings the whole sweep into -1 to 1. Outside it the result
        // would be NaN, whose bits are not something to pin.
        mix(Asin(x / kLargest));
        mix(Acos(x / kLargest));
        // The quotient reaches about 340 either way, so the digest also covers overflow to
        // infinity and underflow to zero.
        mix(Exp(x / 1e36f));
        // The absolute value keeps Log, and Pow below, away from the NaN results of negative
        // arguments.
        mix(Log(std::fabs(x)));
        mix(Pow(std::fabs(x), 0.37f));
    }
    EXPECT_EQ(digest, 0x59d951fa83b83443u) << "digest 0x" << std::hex << digest;
}

#if defined(__GLIBC__)
TEST(FloatMaths, TheProgramsLibmNamesAreTheGames) {
    // The dynamic linker's answer is what Bullet's and Detour's calls are bound to.
    const struct {
        const char* name;
        // The address that this program's own code gets for the name.
        void* ours;
    } symbols[] = {
        {"sinf", reinterpret_cast<void*>(&::sinf)},
        {"cosf", reinterpret_cast<void*>(&::cosf)},
        {"sincosf", reinterpret_cast<void*>(&::sincosf)},
        {"tanf", reinterpret_cast<void*>(&::tanf)},
        {"atanf", reinterpret_cast<void*>(&::atanf)},
        {"atan2f", reinterpret_cast<void*>(&::atan2f)},
        {"asinf", reinterpret_cast<void*>(&::asinf)},
        {"acosf", reinterpret_cast<void*>(&::acosf)},
        {"expf", reinterpret_cast<void*>(&::expf)},
        {"logf", reinterpret_cast<void*>(&::logf)},
        {"powf", reinterpret_cast<void*>(&::powf)},
    };
    // RTLD_NOLOAD returns a handle only if the library is already in the process, so the test
    // examines the libm in use and doesn't bring in one of its own.
    void* libm = dlopen("libm.so.6", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(libm, nullptr);
    for (const auto& s : symbols) {
        // RTLD_DEFAULT searches in the order the dynamic linker uses, the program first. This
        // check alone would also pass if both addresses were libm's, which is why the next one
        // demands that libm's own definition differs.
        EXPECT_EQ(dlsym(RTLD_DEFAULT, s.name), s.ours) << s.name << " is not the program's";
        EXPECT_NE(dlsym(libm, s.name), s.ours) << s.name << ": libm's stands apart";
    }
    // Gives back the reference that dlopen took.
    dlclose(libm);
}
#endif

}  // namespace
}  // namespace pinfall
