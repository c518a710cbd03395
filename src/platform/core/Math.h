#pragma once

#include <cmath>

#include "platform/core/FloatMaths.h"

namespace pinfall {

// Degrees per radian, the factor the game's angle formulas are written with.
inline constexpr float kRadToDeg = 57.29578f;
inline constexpr float kDegToRad = 1.0f / 57.29578f;

// A point or offset on the screen, in pixels with the origin bottom-left.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

// A position, direction or scale in world units; y is up.
struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    Vec3& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vec3&) const = default;

    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float SquaredLength() const { return x * x + y * y + z * z; }
    // The unit vector in this direction, or zero when the length is not above 1e-5.
    Vec3 Normalized() const;

    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
};

constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}
constexpr float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 Scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline float Distance(Vec3 a, Vec3 b) {
    return (a - b).Length();
}
// Linear interpolation with the factor clamped to [0, 1].
Vec3 Lerp(Vec3 a, Vec3 b, float t);
// Linear interpolation with the factor as given.
constexpr Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}

// A rotation. Euler angles are degrees, applied z, then x, then y (roll, pitch, yaw).
struct Quat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr bool operator==(const Quat&) const = default;

    static constexpr Quat Identity() { return {0, 0, 0, 1}; }
    static Quat FromEuler(Vec3 degrees);
    static Quat FromEuler(float pitch, float yaw, float roll) {
        return FromEuler({pitch, yaw, roll});
    }
    static Quat AngleAxis(float degrees, Vec3 axis);
    // The rotation whose forward (+z) is `forward` and whose up leans toward `up`.
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());

    // Euler angles in degrees, each in [0, 360).
    Vec3 Euler() const;
    Quat Inverse() const { return {-x, -y, -z, w}; }
    Quat Normalized() const;
};

Quat operator*(Quat a, Quat b);
Vec3 operator*(Quat q, Vec3 v);
constexpr float Dot(Quat a, Quat b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
// Spherical interpolation along the shorter arc, factor clamped to [0, 1].
Quat Slerp(Quat a, Quat b, float t);
// Normalised linear interpolation along the shorter arc, factor clamped to [0, 1].
Quat Nlerp(Quat a, Quat b, float t);
// The angle between two rotations in degrees: 2 acos(min(|dot|, 1)), 0 once |dot| > 0.999999.
float Angle(Quat a, Quat b);
// Turns `from` toward `to` by at most `maxDegrees`.
Quat RotateTowards(Quat from, Quat to, float maxDegrees);
// atan2 in degrees.
inline float Atan2Deg(float y, float x) {
    return Atan2(y, x) * kRadToDeg;
}

// A colour: red, green, blue, alpha in [0, 1].
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    constexpr bool operator==(const Color&) const = default;
};

// A column-major 4x4 matrix for the camera's projections.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale);
    static Mat4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    float& At(int row, int column) { return m[column * 4 + row]; }
    float At(int row, int column) const { return m[column * 4 + row]; }
    Mat4 Inverse() const;
};

Mat4 operator*(const Mat4& a, const Mat4& b);
// The point with w = 1 through the matrix, divided by the resulting w.
Vec3 TransformPoint(const Mat4& m, Vec3 p);

inline float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace pinfall
