#pragma once

namespace pinfall {

// The game's own float functions. Each works in double and rounds once to float, using only
// IEEE double arithmetic, so every build of the game (native and web) gets the same bits
// from the same arguments; results are within about one ulp of the true value. The program
// also defines the C library's names for them (sinf, cosf, ...), so Bullet and Detour call
// these too. NaN in gives NaN out; the edges follow the C standard (sin of infinity is NaN,
// atan2 of signed zeros, pow's special cases).

// The sine of an angle in radians.
float Sin(float radians);
// The cosine of an angle in radians.
float Cos(float radians);
// The sine and cosine of one angle, sharing the reduction of the angle.
void SinCos(float radians, float& sine, float& cosine);
// The tangent of an angle in radians.
float Tan(float radians);
// The arc tangent in radians, in [-pi/2, pi/2].
float Atan(float x);
// The angle of the point (x, y) from the +x axis in radians, in [-pi, pi].
float Atan2(float y, float x);
// The arc sine in radians, in [-pi/2, pi/2]; NaN outside [-1, 1].
float Asin(float x);
// The arc cosine in radians, in [0, pi]; NaN outside [-1, 1].
float Acos(float x);
// e to the power x.
float Exp(float x);
// The natural logarithm; -infinity at zero, NaN below it.
float Log(float x);
// `base` to the power `exponent`.
float Pow(float base, float exponent);

}  // namespace pinfall
