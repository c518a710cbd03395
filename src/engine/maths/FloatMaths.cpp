#include "platform/core/FloatMaths.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// Every function here takes a float, which is exact in double, reduces its argument in
// double (or in integers), evaluates a polynomial in double and rounds once to float. The
// double work carries about 50 good bits, so the float result is the correctly rounded one
// but for arguments within about 2^-26 ulp of a rounding boundary, and at most one ulp off
// there. Only +, -, *, /, sqrt and floor are used, each exactly rounded by IEEE 754 on every
// machine the game builds for; the build turns off contraction into fused multiply-adds,
// which would round differently.

namespace pinfall {
namespace {

// The bits of one type read as another (libc++ 13, the web build's, has no std::bit_cast).
template <class To, class From>
To BitCopy(From from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

constexpr double kPi = 3.141592653589793238462643383279502884;
constexpr double kPiOver2 = 1.570796326794896619231321691639751442;
constexpr double kPiOver4 = 0.785398163397448309615660845819875721;
constexpr double kThreePiOver4 = 2.356194490192344928846982537459627163;
// ln 2 in two parts: the first has 32 significant bits, so k * kLn2High is exact for the
// |k| < 2^21 that occur; the second is the rest.
constexpr double kLn2High = 0x1.62e42feep-1;
constexpr double kLn2Low = 0.693147180559945309417232121458176568 - 0x1.62e42feep-1;
constexpr double kInverseLn2 = 1.442695040888963407359924681001892137;
constexpr double kSqrt2 = 1.414213562373095048801688724209698079;

// The binary digits of 2/pi, 32 to a word, after one word of zeros standing for the digits
// left of the point (so that a window may start a little before the point). Digit i after
// the point (i >= 1) is bit 31 - ((i + 31) % 32) of word (i + 31) / 32.
constexpr std::uint32_t kTwoOverPiDigits[] = {
    0x00000000, 0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0,
    0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561,
};

// An angle as a whole number of quarter turns (mod 4) and what is left, in [-pi/4, pi/4].
struct QuarterTurns {
    double remainder;
    unsigned quarter;
};

// Reduces a positive finite angle above pi/4 exactly: the float's 24-bit mantissa times a
// 96-bit window of 2/pi's digits, taken where the product's whole part mod 4 and its
// leading 64 fraction bits lie. The digits before the window only add multiples of four
// quarter turns; those after it change the fraction by less than 2^-70 of a quarter turn,
// far below the closest any float comes to a multiple of pi/2.
QuarterTurns ReduceToQuarterTurns(float magnitude) {
    const std::uint32_t bits = BitCopy<std::uint32_t>(magnitude);
    const int biasedExponent = static_cast<int>(bits >> 23);
    const std::uint64_t mantissa = (bits & 0x7fffffu) | 0x800000u;
    // magnitude = mantissa * 2^(biasedExponent - 150); the window starts at digit
    // biasedExponent - 151, the first whose term is not a multiple of 4.
    const int firstBit = biasedExponent - 151 + 31;
    const int word = firstBit >> 5;
    const int shift = firstBit & 31;
    std::uint64_t window[3];
    for (int j = 0; j < 3; ++j) {
        const std::uint64_t pair = (static_cast<std::uint64_t>(kTwoOverPiDigits[word + j]) << 32) |
                                   kTwoOverPiDigits[word + j + 1];
        window[j] = ((pair << shift) >> 32) & 0xffffffffu;
    }
    // The low 96 bits of mantissa * window: 2 bits of quarter turns, 94 of fraction.
    const std::uint64_t low = mantissa * window[2];
    const std::uint64_t middle = mantissa * window[1] + (low >> 32);
    const std::uint64_t high = mantissa * window[0] + (middle >> 32);
    const std::uint32_t top = static_cast<std::uint32_t>(high);
    unsigned quarter = top >> 30;
    const std::uint64_t fraction = (static_cast<std::uint64_t>(top & 0x3fffffffu) << 34) |
                                   ((middle & 0xffffffffu) << 2) | ((low & 0xffffffffu) >> 30);
    // A fraction of a half or more counts as the next quarter turn less what is missing.
    const std::int64_t centred = static_cast<std::int64_t>(fraction);
    if (centred < 0) {
        quarter += 1;
    }
    return {static_cast<double>(centred) * 0x1p-64 * kPiOver2, quarter & 3u};
}

// An angle's reduction: none needed at or below pi/4.
QuarterTurns Reduce(float magnitude) {
    if (magnitude <= kPiOver4) {
        return {magnitude, 0};
    }
    return ReduceToQuarterTurns(magnitude);
}

// sin r for |r| <= pi/4: Taylor's series to r^15, whose first omitted term is below 2^-53 r.
double SinKernel(double r) {
    const double z = r * r;
    const double tail =
        -1.0 / 6.0 +
        z * (1.0 / 120.0 +
             z * (-1.0 / 5040.0 + z * (1.0 / 362880.0 + z * (-1.0 / 39916800.0 +
                                                             z * (1.0 / 6227020800.0 +
                                                                  z * (-1.0 / 1307674368000.0))))));
    return r + r * z * tail;
}

// cos r for |r| <= pi/4: Taylor's series to r^16.
double CosKernel(double r) {
    const double z = r * r;
    const double tail =
        -1.0 / 2.0 +
        z * (1.0 / 24.0 +
             z * (-1.0 / 720.0 +
                  z * (1.0 / 40320.0 +
                       z * (-1.0 / 3628800.0 +
                            z * (1.0 / 479001600.0 +
                                 z * (-1.0 / 87178291200.0 + z * (1.0 / 20922789888000.0)))))));
    return 1.0 + z * tail;
}

// The sine and cosine of a finite float angle, in double.
void SinCosOfFloat(float radians, double& sine, double& cosine) {
    const QuarterTurns turns = Reduce(std::fabs(radians));
    const double s = SinKernel(turns.remainder);
    const double c = CosKernel(turns.remainder);
    switch (turns.quarter) {
        case 0:
            sine = s, cosine = c;
            break;
        case 1:
            sine = c, cosine = -s;
            break;
        case 2:
            sine = -s, cosine = -c;
            break;
        default:
            sine = -c, cosine = s;
            break;
    }
    if (std::signbit(radians)) {
        sine = -sine;
    }
}

// atan t for any non-NaN double: folded into [0, 1], then halved twice with
// atan t = 2 atan(t / (1 + sqrt(1 + t^2))) so that Taylor's series to t^21 suffices.
double AtanOfDouble(double t) {
    double a = std::fabs(t);
    const bool folded = a > 1.0;
    if (folded) {
        a = 1.0 / a;
    }
    a = a / (1.0 + std::sqrt(1.0 + a * a));
    a = a / (1.0 + std::sqrt(1.0 + a * a));
    const double z = a * a;
    const double tail =
        -1.0 / 3.0 +
        z * (1.0 / 5.0 +
             z * (-1.0 / 7.0 +
                  z * (1.0 / 9.0 +
                       z * (-1.0 / 11.0 +
                            z * (1.0 / 13.0 +
                                 z * (-1.0 / 15.0 +
                                      z * (1.0 / 17.0 + z * (-1.0 / 19.0 + z * (1.0 / 21.0)))))))));
    double angle = 4.0 * (a + a * z * tail);
    if (folded) {
        angle = kPiOver2 - angle;
    }
    return std::copysign(angle, t);
}

// atan2 in double with the C standard's signed zeros and infinities.
double Atan2OfDouble(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) {
        return x + y;
    }
    if (y == 0.0) {
        return std::copysign(std::signbit(x) ? kPi : 0.0, y);
    }
    if (std::isinf(x) && std::isinf(y)) {
        return std::copysign(std::signbit(x) ? kThreePiOver4 : kPiOver4, y);
    }
    // x = 0 gives an infinite ratio (pi/2), x infinite a zero one.
    double angle = AtanOfDouble(std::fabs(y) / std::fabs(x));
    if (std::signbit(x)) {
        angle = kPi - angle;
    }
    return std::copysign(angle, y);
}

// 2^k for -1022 <= k <= 1023, built from its bits.
double PowerOfTwo(int k) {
    return BitCopy<double>(static_cast<std::uint64_t>(k + 1023) << 52);
}

// e^t for -104 <= t <= 89: t = k ln 2 + r with |r| <= ln 2 / 2, and Taylor's series to r^13
// for e^r, whose first omitted term is below 2^-57.
double ExpOfDouble(double t) {
    const double k = std::floor(t * kInverseLn2 + 0.5);
    const double r = (t - k * kLn2High) - k * kLn2Low;
    const double series =
        1.0 +
        r * (1.0 +
             r * (1.0 / 2.0 +
                  r * (1.0 / 6.0 +
                       r * (1.0 / 24.0 +
                            r * (1.0 / 120.0 +
                                 r * (1.0 / 720.0 +
                                      r * (1.0 / 5040.0 +
                                           r * (1.0 / 40320.0 +
                                                r * (1.0 / 362880.0 +
                                                     r * (1.0 / 3628800.0 +
                                                          r * (1.0 / 39916800.0 +
                                                               r * (1.0 / 479001600.0 +
                                                                    r * (1.0 /
                                                                         6227020800.0)))))))))))));
    return series * PowerOfTwo(static_cast<int>(k));
}

// ln v for a positive normal double (every positive finite float is one): v = m 2^e with m in
// [sqrt(1/2), sqrt(2)), then ln m = 2 atanh s with s = (m - 1) / (m + 1), |s| < 0.172, by its
// series to s^23.
double LogOfDouble(double v) {
    const std::uint64_t bits = BitCopy<std::uint64_t>(v);
    int exponent = static_cast<int>(bits >> 52) - 1023;
    double m = BitCopy<double>((bits & 0x000fffffffffffffu) | 0x3ff0000000000000u);
    if (m > kSqrt2) {
        m *= 0.5;
        exponent += 1;
    }
    const double s = (m - 1.0) / (m + 1.0);
    const double z = s * s;
    const double tail =
        1.0 / 3.0 +
        z * (1.0 / 5.0 +
             z * (1.0 / 7.0 +
                  z * (1.0 / 9.0 +
                       z * (1.0 / 11.0 +
                            z * (1.0 / 13.0 +
                                 z * (1.0 / 15.0 +
                                      z * (1.0 / 17.0 +
                                           z * (1.0 / 19.0 +
                                                z * (1.0 / 21.0 + z * (1.0 / 23.0))))))))));
    const double e = exponent;
    return e * kLn2High + (2.0 * (s + s * z * tail) + e * kLn2Low);
}

// Whether a float is a whole number, and whether an odd one.
bool IsInteger(float v) {
    return std::floor(v) == v;
}
bool IsOddInteger(float v) {
    // Every float from 2^24 up is even.
    return std::fabs(v) < 0x1p24f && IsInteger(v) && (static_cast<std::int64_t>(v) & 1) != 0;
}

constexpr float kInfinity = std::numeric_limits<float>::infinity();

}  // namespace

float Sin(float radians) {
    if (radians == 0.0f || !std::isfinite(radians)) {
        // Keeps the sign of zero; infinity and NaN give NaN.
        return radians == 0.0f ? radians : radians - radians;
    }
    double sine;
    double cosine;
    SinCosOfFloat(radians, sine, cosine);
    return static_cast<float>(sine);
}

float Cos(float radians) {
    if (!std::isfinite(radians)) {
        return radians - radians;
    }
    double sine;
    double cosine;
    SinCosOfFloat(radians, sine, cosine);
    return static_cast<float>(cosine);
}

void SinCos(float radians, float& sine, float& cosine) {
    if (radians == 0.0f || !std::isfinite(radians)) {
        sine = radians == 0.0f ? radians : radians - radians;
        cosine = radians == 0.0f ? 1.0f : radians - radians;
        return;
    }
    double s;
    double c;
    SinCosOfFloat(radians, s, c);
    sine = static_cast<float>(s);
    cosine = static_cast<float>(c);
}

float Tan(float radians) {
    if (radians == 0.0f || !std::isfinite(radians)) {
        return radians == 0.0f ? radians : radians - radians;
    }
    double sine;
    double cosine;
    SinCosOfFloat(radians, sine, cosine);
    return static_cast<float>(sine / cosine);
}

float Atan(float x) {
    if (std::isnan(x)) {
        return x;
    }
    return static_cast<float>(AtanOfDouble(x));
}

float Atan2(float y, float x) {
    return static_cast<float>(Atan2OfDouble(y, x));
}

float Asin(float x) {
    if (std::isnan(x)) {
        return x;
    }
    if (std::fabs(x) > 1.0f) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    // x * x is exact in double, and so is 1 - x * x where it matters (x near 1).
    const double d = x;
    return static_cast<float>(Atan2OfDouble(d, std::sqrt(1.0 - d * d)));
}

float Acos(float x) {
    if (std::isnan(x)) {
        return x;
    }
    if (std::fabs(x) > 1.0f) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    const double d = x;
    return static_cast<float>(Atan2OfDouble(std::sqrt(1.0 - d * d), d));
}

float Exp(float x) {
    if (std::isnan(x)) {
        return x;
    }
    // e^88.8 is past the largest float, e^-104 below half the smallest.
    if (x > 88.8f) {
        return kInfinity;
    }
    if (x < -104.0f) {
        return 0.0f;
    }
    return static_cast<float>(ExpOfDouble(x));
}

float Log(float x) {
    if (std::isnan(x) || x == kInfinity) {
        return x;
    }
    if (x == 0.0f) {
        return -kInfinity;
    }
    if (x < 0.0f) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    return static_cast<float>(LogOfDouble(x));
}

float Pow(float base, float exponent) {
    // The C standard's special cases, in its order.
    if (exponent == 0.0f || base == 1.0f) {
        return 1.0f;
    }
    if (std::isnan(base) || std::isnan(exponent)) {
        return base + exponent;
    }
    const float magnitude = std::fabs(base);
    if (std::isinf(exponent)) {
        if (magnitude == 1.0f) {
            return 1.0f;
        }
        return (magnitude < 1.0f) == (exponent > 0.0f) ? 0.0f : kInfinity;
    }
    const bool oddExponent = IsOddInteger(exponent);
    if (base == 0.0f) {
        if (exponent < 0.0f) {
            return oddExponent ? std::copysign(kInfinity, base) : kInfinity;
        }
        return oddExponent ? base : 0.0f;
    }
    if (std::isinf(base)) {
        const float away = exponent < 0.0f ? 0.0f : kInfinity;
        return base < 0.0f && oddExponent ? -away : away;
    }
    if (base < 0.0f && !IsInteger(exponent)) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    const float sign = base < 0.0f && oddExponent ? -1.0f : 1.0f;
    const double t = static_cast<double>(exponent) * LogOfDouble(magnitude);
    // Past these the float result is infinite or zero; short of them e^t is a normal double.
    if (t > 89.0) {
        return sign * kInfinity;
    }
    if (t < -104.0) {
        return sign * 0.0f;
    }
    return sign * static_cast<float>(ExpOfDouble(t));
}

}  // namespace pinfall
