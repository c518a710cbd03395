#include "platform/core/FloatMaths.h"

// The C library's names for the game's float functions. The program defines them, so the
// libraries it links call these as well: natively the dynamic linker finds the program's
// symbols before libm's (the build exports them), in a static web build the linker takes
// these and never pulls the C library's. fmodf and sqrtf are not here: IEEE 754 makes them
// exact (fmodf) or correctly rounded (sqrtf) in every C library. Built with -fno-builtin, so
// the compiler does not treat these definitions as its own built-in functions.

extern "C" {

// sinf for every caller in the program.
float sinf(float x) {
    return pinfall::Sin(x);
}
// cosf for every caller in the program.
float cosf(float x) {
    return pinfall::Cos(x);
}
// sincosf (a GNU extension Bullet and Detour call) for every caller in the program.
void sincosf(float x, float* sine, float* cosine) {
    pinfall::SinCos(x, *sine, *cosine);
}
// tanf for every caller in the program.
float tanf(float x) {
    return pinfall::Tan(x);
}
// atanf for every caller in the program.
float atanf(float x) {
    return pinfall::Atan(x);
}
// atan2f for every caller in the program.
float atan2f(float y, float x) {
    return pinfall::Atan2(y, x);
}
// asinf for every caller in the program.
float asinf(float x) {
    return pinfall::Asin(x);
}
// acosf for every caller in the program.
float acosf(float x) {
    return pinfall::Acos(x);
}
// expf for every caller in the program.
float expf(float x) {
    return pinfall::Exp(x);
}
// logf for every caller in the program.
float logf(float x) {
    return pinfall::Log(x);
}
// powf for every caller in the program.
float powf(float base, float exponent) {
    return pinfall::Pow(base, exponent);
}

}  // extern "C"
