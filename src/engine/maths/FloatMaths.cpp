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

// The binary digits of 2/pi, 32 to a word, after one word of zeros standing for the digits
// left of the point (so that a window may start a little before the point). Digit i after
// the point (i >= 1) is bit 31 - ((i + 31) % 32) of word (i + 31) / 32.
constexpr std::uint32_t kTwoOverPiDigits[] = {
    0x00000000, 0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0,
    0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561,
};

// The whole number nearest v (ties to even) for |v| < 2^51: adding 1.5 * 2^52 leaves no
// bits below the point. Two IEEE additions, where floor would be a call into the C library
// on a baseline x86-64 build.
double RoundToWhole(double v) {
    constexpr double kShift = 0x1.8p52;
    return (v + kShift) - kShift;
}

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

// pi/2 in two parts: the first has 33 significant bits, so k times it is exact for the
// k < 2^16 of angles below 2^16; the second is the rest, to the nearest double.
constexpr double kPiOver2High = 0x1.921fb544p+0;
constexpr double kPiOver2Low = 0x1.0b4611a626331p-34;
constexpr double kTwoOverPi = 0.636619772367581343075535053490057448;

// An angle's reduction: none needed at or below pi/4; below 2^16 the nearest multiple of
// pi/2 comes off in double (x - k high is exact, and what k low leaves is below 2^-68); the
// exact reduction above that.
QuarterTurns Reduce(float magnitude) {
    if (magnitude <= kPiOver4) {
        return {magnitude, 0};
    }
    if (magnitude < 65536.0f) {
        const double x = magnitude;
        const double k = RoundToWhole(x * kTwoOverPi);
        const double r = (x - k * kPiOver2High) - k * kPiOver2Low;
        return {r, static_cast<unsigned>(static_cast<int>(k)) & 3u};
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

// The sine of a finite float angle (cosine when `quarterAhead` is 1), in double: each
// quarter turn on moves sin through cos, -sin, -cos.
double SineOfFloat(float radians, unsigned quarterAhead) {
    const QuarterTurns turns = Reduce(std::fabs(radians));
    const unsigned quarter = (turns.quarter + quarterAhead) & 3u;
    const double v = (quarter & 1u) != 0 ? CosKernel(turns.remainder) : SinKernel(turns.remainder);
    // cos(-x) = cos x: only the sine takes the angle's sign.
    const bool negative = (quarter >= 2) != (std::signbit(radians) && quarterAhead == 0);
    return negative ? -v : v;
}

// atan(k / 8) for k = 0 to 8, to the nearest double.
constexpr double kAtanOfEighths[] = {
    0.0,
    0.1243549945467614350313548491638710255731,
    0.2449786631268641541720824812112758109141,
    0.3587706702705722203959200639264604997769,
    0.4636476090008061162142562314612144020285,
    0.5585993153435624359715082164016612703464,
    0.6435011087932843868028092287173226380415,
    0.7188299996216245054170141515259046539514,
    0.7853981633974483096156608458198757210492,
};

// atan(numerator / denominator) for non-negative, not both zero nor both infinite: the
// smaller over the larger gives t in [0, 1] (atan of the larger over the smaller is
// pi/2 less it), then atan t = atan c + atan((t - c) / (1 + t c)) with c the nearest
// eighth leaves |u| <= 1/16, where Taylor's series to u^11 misses less than 2^-52 u.
double AtanOfRatio(double numerator, double denominator) {
    const bool folded = numerator > denominator;
    const double t = folded ? denominator / numerator : numerator / denominator;
    const double k = RoundToWhole(t * 8.0);
    const double c = k * 0.125;
    const double u = (t - c) / (1.0 + t * c);
    const double z = u * u;
    const double tail =
        -1.0 / 3.0 + z * (1.0 / 5.0 + z * (-1.0 / 7.0 + z * (1.0 / 9.0 + z * (-1.0 / 11.0))));
    const double angle = kAtanOfEighths[static_cast<int>(k)] + (u + u * z * tail);
    return folded ? kPiOver2 - angle : angle;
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
    // x = 0 gives pi/2, x infinite 0.
    double angle = AtanOfRatio(std::fabs(y), std::fabs(x));
    if (std::signbit(x)) {
        angle = kPi - angle;
    }
    return std::copysign(angle, y);
}

// 2^k for -1022 <= k <= 1023, built from its bits.
double PowerOfTwo(int k) {
    return BitCopy<double>(static_cast<std::uint64_t>(k + 1023) << 52);
}

// 2^(j / 32) for j = 0 to 31, to the nearest double.
constexpr double kPowersOfTwoByThirtySeconds[] = {
    1.0000000000000000000000000000000000000000, 1.0218971486541166782344801347832994397820,
    1.0442737824274138403219664787399290087845, 1.0671404006768236181695211209928091626068,
    1.0905077326652576592070106557607079789926, 1.1143867425958925363088129569196030678003,
    1.1387886347566916537038302838415112547201, 1.1637248587775775138135735990921853123430,
    1.1892071150027210667174999705604759152928, 1.2152473599804688781165202513387984576237,
    1.2418578120734840485936774687265956055109, 1.2690509571917332225544190810323380047152,
    1.2968395546510096659337541177924511598353, 1.3252366431597412946295370954987216741130,
    1.3542555469368927282980147401407028043432, 1.3839098819638319548726595272651928180021,
    1.4142135623730950488016887242096980785696, 1.4451808069770466200370062414716709056784,
    1.4768261459394993113869074803740499239235, 1.5091644275934227397660195510331935314196,
    1.5422108254079408236122918620907348413066, 1.5759808451078864864552701601819050089054,
    1.6104903319492543081795206673574005834594, 1.6457554781539648445187567247258224456672,
    1.6817928305074290860622509524664297900800, 1.7186192981224779156293443764563125045160,
    1.7562521603732994831121606193753132212942, 1.7947090750031071864277032421277818143544,
    1.8340080864093424634870831895882888560771, 1.8741676341102999013299989499544465344393,
    1.9152065613971472938726112702958308878501, 1.9571441241754002690183222516268714911901,
};

// e^t for -104 <= t <= 89: t = (k + j / 32) ln 2 + r with |r| <= ln 2 / 64, then
// e^t = 2^k 2^(j/32) e^r with Taylor's series to r^6 for e^r, which misses less than 2^-57.
double ExpOfDouble(double t) {
    const double n = RoundToWhole(t * (32.0 * kInverseLn2));
    // ln 2 / 32 in the same two parts as ln 2: n times the first is exact.
    const double r = (t - n * (kLn2High / 32.0)) - n * (kLn2Low / 32.0);
    const int whole = static_cast<int>(n);
    const double series =
        1.0 +
        r * (1.0 + r * (1.0 / 2.0 + r * (1.0 / 6.0 + r * (1.0 / 24.0 +
                                                          r * (1.0 / 120.0 + r * (1.0 / 720.0))))));
    return kPowersOfTwoByThirtySeconds[whole & 31] * series * PowerOfTwo(whole >> 5);
}

// ln(1 + (j + 1/2) / 32) for j = 0 to 31, to the nearest double.
constexpr double kLogOfThirtySeconds[] = {
    0.0155041865359652541508540460424468358778, 0.0458095360312942031666792676146633421139,
    0.0752234212375875256986053399836624146368, 0.1037967936816435648260618037639746883065,
    0.1315763577887192725887161286894831624517, 0.1586050301766385840933711746258415752456,
    0.1849223384940119926639035926592496210057, 0.2105647691073496376695528127323515137205,
    0.2355660713127669090775882189410434101369, 0.2599575244369260669720794945423110445763,
    0.2837681731306445983469012223502547666608, 0.3070250352949118620751245405353779016890,
    0.3297532863724679818144228119207898109516, 0.3519764231571781846554474562594389259893,
    0.3737164097935840808210168327158235066444, 0.3949938082408689781063940363649817683099,
    0.4158278951437109656133288929549023053559, 0.4362367667749180703490413230611213006636,
    0.4562374334815875943808055381639297484378, 0.4758459048699639142652095863043814121752,
    0.4950772667978515145979645848428336653571, 0.5139457511022343168010060882742175931101,
    0.5324647988694718438739237234601422426073, 0.5506471179526622792599481792049134600945,
    0.5685047353526687120787387648669622635763, 0.5860490450035782089041194362873243495149,
    0.6032908514380842623405851866613106056472, 0.6202404097518575288514946325672468567722,
    0.6369074622370692316204944271811991911904, 0.6533012720127456387586158812108738845709,
    0.6694306539426292672988852709295035101238, 0.6853040030989194165440480789672329864209,
};

// 2 atanh s = ln((1 + s) / (1 - s)) for |s| <= 1/32: its series to s^11.
double TwiceAtanh(double s) {
    const double z = s * s;
    const double tail =
        1.0 / 3.0 + z * (1.0 / 5.0 + z * (1.0 / 7.0 + z * (1.0 / 9.0 + z * (1.0 / 11.0))));
    return 2.0 * (s + s * z * tail);
}

// ln v for a positive normal double (every positive finite float is one). Near 1,
// ln v = 2 atanh((v - 1) / (v + 1)) directly, so the small result keeps its bits; elsewhere
// v = m 2^e, m in [1, 2), and ln m = ln c + 2 atanh((m - c) / (m + c)) with c the middle of
// m's thirty-second.
double LogOfDouble(double v) {
    if (std::fabs(v - 1.0) < 1.0 / 16.0) {
        return TwiceAtanh((v - 1.0) / (v + 1.0));
    }
    const std::uint64_t bits = BitCopy<std::uint64_t>(v);
    const double e = static_cast<double>(static_cast<int>(bits >> 52) - 1023);
    const double m = BitCopy<double>((bits & 0x000fffffffffffffu) | 0x3ff0000000000000u);
    const int j = static_cast<int>((bits >> 47) & 31u);
    const double c = 1.0 + (j + 0.5) / 32.0;
    const double s = (m - c) / (m + c);
    return e * kLn2High + (kLogOfThirtySeconds[j] + (TwiceAtanh(s) + e * kLn2Low));
}

// Whether a float is a whole number, and whether an odd one.
bool IsInteger(float v) {
    // Every float from 2^23 up is whole; below, the conversion to an integer is exact.
    return std::fabs(v) >= 0x1p23f || static_cast<float>(static_cast<std::int32_t>(v)) == v;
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
    return static_cast<float>(SineOfFloat(radians, 0));
}

float Cos(float radians) {
    if (!std::isfinite(radians)) {
        return radians - radians;
    }
    return static_cast<float>(SineOfFloat(radians, 1));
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
    // atan(inf) comes out as pi/2: the ratio 1 / inf is 0.
    return std::copysign(static_cast<float>(AtanOfRatio(std::fabs(x), 1.0)), x);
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
