/*
 * Implements the vector, quaternion and 4 by 4 matrix operations. Angles are degrees in the public
 * functions and radians inside. Quaternions are stored x, y, z, w, matrices column by column with
 * the translation in elements 12 to 14, and in both kinds of product the right factor acts first.
 * Many results are normalized again on the way out, so that rounding does not build up over
 * repeated use.
 */
#include "platform/core/Math.h"

#include <algorithm>

namespace pinfall {

// A length of 1e-5 or less gives zero instead of a direction made of rounding noise, and
// LookRotation relies on that zero to detect unusable input.
Vec3 Vec3::Normalized() const {
    float length = Length();
    if (length <= 1e-5f) {
        return Zero();
    }
    return *this / length;
}

Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}

// The axis may have any usable length, since it is normalized here. A quaternion holds half the
// angle: 90 degrees about y gives about (0, 0.707, 0, 0.707).
Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.Normalized();
    float half = degrees * kDegToRad * 0.5f;
    float s = Sin(half);
    return {n.x * s, n.y * s, n.z * s, Cos(half)};
}

Quat Quat::FromEuler(Vec3 degrees) {
    // Roll about z first, then pitch about x, then yaw about y.
    return AngleAxis(degrees.y, Vec3::Up()) * AngleAxis(degrees.x, Vec3::Right()) *
           AngleAxis(degrees.z, Vec3::Forward());
}

namespace {
// Brings an angle into [0, 360): -90 becomes 270 and 720 becomes 0.
float WrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0.0f) {
        d += 360.0f;
    }
    // fmod of a tiny negative angle can round up to exactly 360.
    return d >= 360.0f ? 0.0f : d;
}
}  // namespace

// Undoes FromEuler as a rotation, though not always number for number: a pitch of -30 comes back
// as 330, and a pitch of 100 as 80 with yaw and roll both turned by 180.
Vec3 Quat::Euler() const {
    Quat q = Normalized();
    // Inverse of y * x * z: pitch from the rotated forward's height.
    float sinPitch = 2.0f * (q.w * q.x - q.y * q.z);
    // Rounding can push the value just past 1, where the arcsine would be NaN.
    sinPitch = std::clamp(sinPitch, -1.0f, 1.0f);
    float pitch;
    float yaw;
    float roll;
    // This takes in pitches within about 0.26 degrees of vertical. There yaw and roll turn about
    // nearly the same line, so the general formulas would take both from values close to zero.
    if (std::fabs(sinPitch) > 0.99999f) {
        // Looking straight up or down: fold the roll into the yaw.
        pitch = std::copysign(90.0f, sinPitch);
        yaw = 2.0f * Atan2(q.y, q.w) * kRadToDeg;
        roll = 0.0f;
    } else {
        pitch = Asin(sinPitch) * kRadToDeg;
        yaw = Atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) *
              kRadToDeg;
        roll = Atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) *
               kRadToDeg;
    }
    return {WrapDegrees(pitch), WrapDegrees(yaw), WrapDegrees(roll)};
}

Quat Quat::Normalized() const {
    float length = std::sqrt(x * x + y * y + z * z + w * w);
    if (length < 1e-12f) {
        return Identity();
    }
    return {x / length, y / length, z / length, w / length};
}

// Builds right, up and forward axes and turns them into a quaternion. `forward` is kept exactly,
// while `up` only settles the roll about it and need not be perpendicular. Forward z with up y
// gives right x, a trace of 3, s = 4 and the identity.
Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.Normalized();
    if (f == Vec3::Zero()) {
        return Identity();
    }
    Vec3 r = Cross(up, f).Normalized();
    if (r == Vec3::Zero()) {
        // Forward parallel to up: any right axis will do.
        r = Cross(Vec3::Forward(), f).Normalized();
        // Here forward lies along z itself, so x is certain to be perpendicular to it.
        if (r == Vec3::Zero()) {
            r = Vec3::Right();
        }
    }
    Vec3 u = Cross(f, r);
    // Rotation matrix with columns r, u, f to a quaternion.
    float trace = r.x + u.y + f.z;
    Quat q;
    // In each branch s is four times the component worked out from the diagonal, chosen so that
    // the divisor stays well away from zero. A half turn about y has trace -1 and w = 0, so it
    // takes the y branch with s = 4 and gives (0, 1, 0, 0).
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
    } else if (r.x > u.y && r.x > f.z) {
        float s = std::sqrt(1.0f + r.x - u.y - f.z) * 2.0f;
        q = {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
    } else if (u.y > f.z) {
        float s = std::sqrt(1.0f + u.y - r.x - f.z) * 2.0f;
        q = {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
    } else {
        float s = std::sqrt(1.0f + f.z - r.x - u.y) * 2.0f;
        q = {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
    }
    return q.Normalized();
}

// Applies b first and then a, so swapping the factors generally changes the result.
Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// A shorter form of q * v * conjugate(q), valid only for a unit q. For 90 degrees about y and v =
// (0, 0, 1), t is (1.414, 0, 0) and the sum is (1, 0, 0).
Vec3 operator*(Quat q, Vec3 v) {
    Vec3 u{q.x, q.y, q.z};
    Vec3 t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

Quat Slerp(Quat a, Quat b, float t) {
    t = Clamp01(t);
    float cosTheta = Dot(a, b);
    // q and -q are the same rotation. Flipping b when the dot product is negative makes the blend
    // take the shorter way round.
    if (cosTheta < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    // For rotations less than about 3.6 degrees apart sinTheta is close to zero and the weights
    // below would lose precision, while a straight blend is practically the same.
    if (cosTheta > 0.9995f) {
        return Nlerp(a, b, t);
    }
    float theta = Acos(cosTheta);
    float sinTheta = Sin(theta);
    float wa = Sin((1.0f - t) * theta) / sinTheta;
    float wb = Sin(t * theta) / sinTheta;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .Normalized();
}

Quat Nlerp(Quat a, Quat b, float t) {
    t = Clamp01(t);
    if (Dot(a, b) < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                a.w + (b.w - a.w) * t}
        .Normalized();
}

// The dot product is the cosine of half the angle, hence the factor 2, and its sign is dropped
// because q and -q are equal rotations. Differences below about 0.16 degrees are reported as
// exactly 0, which RotateTowards tests for.
float Angle(Quat a, Quat b) {
    float dot = std::fabs(Dot(a, b));
    if (dot > 0.999999f) {
        return 0.0f;
    }
    return 2.0f * Acos(std::min(dot, 1.0f)) * kRadToDeg;
}

Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
    float angle = Angle(from, to);
    // Returning `to` itself lets repeated steps finish exactly on the target, and the zero test
    // keeps the division below defined. With 90 degrees to go and a step of 30, Slerp gets t =
    // 1/3.
    if (angle == 0.0f || maxDegrees >= angle) {
        return to;
    }
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

// Scales first, then rotates, then moves: the first three columns are the rotated axes at their
// scaled lengths and the fourth is the position.
Mat4 Mat4::TRS(Vec3 p, Quat q, Vec3 s) {
    Vec3 r = q * Vec3{s.x, 0, 0};
    Vec3 u = q * Vec3{0, s.y, 0};
    Vec3 f = q * Vec3{0, 0, s.z};
    Mat4 m;
    m.m[0] = r.x, m.m[1] = r.y, m.m[2] = r.z, m.m[3] = 0;
    m.m[4] = u.x, m.m[5] = u.y, m.m[6] = u.z, m.m[7] = 0;
    m.m[8] = f.x, m.m[9] = f.y, m.m[10] = f.z, m.m[11] = 0;
    m.m[12] = p.x, m.m[13] = p.y, m.m[14] = p.z, m.m[15] = 1;
    return m;
}

Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
    // Right-handed view looking down -z, clip depth in [-1, 1] (OpenGL).
    float f = 1.0f / Tan(fovYDegrees * kDegToRad * 0.5f);
    Mat4 m;
    for (float& v : m.m) {
        v = 0.0f;
    }
    m.At(0, 0) = f / aspect;
    m.At(1, 1) = f;
    // These two entries map -zNear to -1 and -zFar to 1 after the divide by w. With near 1 and far
    // 3 they are -2 and -3: z = -1 gives -1 / 1, and z = -3 gives 3 / 3.
    m.At(2, 2) = (zFar + zNear) / (zNear - zFar);
    m.At(2, 3) = 2.0f * zFar * zNear / (zNear - zFar);
    // Puts -z into w, so the division in TransformPoint shrinks things with distance.
    m.At(3, 2) = -1.0f;
    return m;
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 out;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a.At(row, k) * b.At(k, column);
            }
            out.At(row, column) = sum;
        }
    }
    return out;
}

Vec3 TransformPoint(const Mat4& m, Vec3 p) {
    float x = m.At(0, 0) * p.x + m.At(0, 1) * p.y + m.At(0, 2) * p.z + m.At(0, 3);
    float y = m.At(1, 0) * p.x + m.At(1, 1) * p.y + m.At(1, 2) * p.z + m.At(1, 3);
    float z = m.At(2, 0) * p.x + m.At(2, 1) * p.y + m.At(2, 2) * p.z + m.At(2, 3);
    float w = m.At(3, 0) * p.x + m.At(3, 1) * p.y + m.At(3, 2) * p.z + m.At(3, 3);
    // Affine matrices leave w at 1 and need no division. With w = 0 there is no finite point, so
    // the undivided values are returned.
    if (w != 0.0f && w != 1.0f) {
        return {x / w, y / w, z / w};
    }
    return {x, y, z};
}

Mat4 Mat4::Inverse() const {
    // Cofactor expansion; the matrices here are small affine or projective ones.
    const float* a = m;
    float inv[16];
    // inv receives the cofactors already transposed. Reading and writing use the same layout, so
    // the formulas hold whether the elements are stored by rows or by columns.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Reuses four of the cofactors above, so the determinant costs only four more products.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 out;
    // A matrix without an inverse, such as one with a scale of 0 on an axis, yields a
    // default-built Mat4 and no error.
    if (det == 0.0f) {
        return out;
    }
    for (int i = 0; i < 16; ++i) {
        out.m[i] = inv[i] / det;
    }
    return out;
}

}  // namespace pinfall
