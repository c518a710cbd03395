#include "engine/physics/PlacedShape.h"

#include <algorithm>
#include <cmath>

namespace pinfall {

namespace {

constexpr float kSlack = PlacedShape::kTouchSlack;

Vec3 AxesOf(Quat rotation, int axis) {
    static constexpr Vec3 kUnit[3] = {Vec3::Right(), Vec3::Up(), Vec3::Forward()};
    return rotation * kUnit[axis];
}

PlacedShape Placed(PlacedShape::Kind kind, Vec3 center, Quat rotation) {
    PlacedShape shape;
    shape.kind = kind;
    shape.center = center;
    Quat q = rotation.Normalized();
    for (int i = 0; i < 3; ++i) {
        shape.axes[i] = AxesOf(q, i);
    }
    return shape;
}

float Coordinate(Vec3 v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

Vec3 AbsVec(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// The shape's farthest point along `direction` (not necessarily unit).
Vec3 Support(const PlacedShape& s, Vec3 direction) {
    switch (s.kind) {
        case PlacedShape::Kind::Box: {
            Vec3 p = s.center;
            for (int i = 0; i < 3; ++i) {
                float h = Coordinate(s.halfExtents, i);
                p += s.axes[i] * (Dot(direction, s.axes[i]) < 0.0f ? -h : h);
            }
            return p;
        }
        case PlacedShape::Kind::Sphere: {
            float length = direction.Length();
            return length > 0.0f ? s.center + direction * (s.radius / length) : s.center;
        }
        case PlacedShape::Kind::Capsule: {
            float along = Dot(direction, s.axes[1]);
            Vec3 p = s.center + s.axes[1] * (along < 0.0f ? -s.halfHeight : s.halfHeight);
            float length = direction.Length();
            return length > 0.0f ? p + direction * (s.radius / length) : p;
        }
        case PlacedShape::Kind::Cylinder: {
            float along = Dot(direction, s.axes[1]);
            Vec3 p = s.center + s.axes[1] * (along < 0.0f ? -s.halfHeight : s.halfHeight);
            Vec3 radial = direction - s.axes[1] * along;
            float length = radial.Length();
            return length > 0.0f ? p + radial * (s.radius / length) : p;
        }
    }
    return s.center;
}

// Whether a ball of `radius` around `point` touches the shape: the distance from the point
// to the shape's nearest point.
bool TouchesBall(const PlacedShape& s, Vec3 point, float radius) {
    Vec3 rel = point - s.center;
    float reach = radius + kSlack;
    switch (s.kind) {
        case PlacedShape::Kind::Box: {
            float outside = 0.0f;
            for (int i = 0; i < 3; ++i) {
                float d = std::fabs(Dot(rel, s.axes[i])) - Coordinate(s.halfExtents, i);
                outside += d > 0.0f ? d * d : 0.0f;
            }
            return outside <= reach * reach;
        }
        case PlacedShape::Kind::Sphere:
            reach += s.radius;
            return rel.SquaredLength() <= reach * reach;
        case PlacedShape::Kind::Capsule: {
            float t = std::clamp(Dot(rel, s.axes[1]), -s.halfHeight, s.halfHeight);
            reach += s.radius;
            return (rel - s.axes[1] * t).SquaredLength() <= reach * reach;
        }
        case PlacedShape::Kind::Cylinder: {
            float along = Dot(rel, s.axes[1]);
            float radial = (rel - s.axes[1] * along).Length();
            float beyondEnd = std::max(std::fabs(along) - s.halfHeight, 0.0f);
            float beyondSide = std::max(radial - s.radius, 0.0f);
            return beyondEnd * beyondEnd + beyondSide * beyondSide <= reach * reach;
        }
    }
    return false;
}

// Separating-axis test of two boxes: the three face normals of each and the nine cross
// products of their edges. Near-parallel edges give cross products close to zero; the small
// bias on the absolute rotation keeps those axes from reporting a false separation.
bool BoxesOverlap(const PlacedShape& a, const PlacedShape& b) {
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = Dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::fabs(r[i][j]) + 1e-6f;
        }
    }
    const Vec3 d = b.center - a.center;
    const float t[3] = {Dot(d, a.axes[0]), Dot(d, a.axes[1]), Dot(d, a.axes[2])};
    const float ha[3] = {a.halfExtents.x, a.halfExtents.y, a.halfExtents.z};
    const float hb[3] = {b.halfExtents.x, b.halfExtents.y, b.halfExtents.z};

    for (int i = 0; i < 3; ++i) {
        float rb = hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
        if (std::fabs(t[i]) > ha[i] + rb + kSlack) {
            return false;
        }
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j];
        float dist = std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]);
        if (dist > ra + hb[j] + kSlack) {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            float ra = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
            float rb = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
            float dist = std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
            // The axis is not unit: its length is the sine of the angle between the edges.
            float axisLength = std::sqrt(std::max(0.0f, 1.0f - r[i][j] * r[i][j]));
            if (dist > ra + rb + kSlack * axisLength) {
                return false;
            }
        }
    }
    return true;
}

// Up to four points of the difference of two shapes, the hull of which GJK searches.
struct Simplex {
    Vec3 points[4];
    int count = 0;
};

Vec3 NearestOnSegment(Simplex& s, Vec3 a, Vec3 b) {
    Vec3 ab = b - a;
    float lengthSq = ab.SquaredLength();
    float t = lengthSq > 0.0f ? -Dot(a, ab) / lengthSq : 0.0f;
    if (t <= 0.0f) {
        s.points[0] = a;
        s.count = 1;
        return a;
    }
    if (t >= 1.0f) {
        s.points[0] = b;
        s.count = 1;
        return b;
    }
    s.points[0] = a;
    s.points[1] = b;
    s.count = 2;
    return a + ab * t;
}

// The point of triangle abc nearest the origin, by its Voronoi regions; `s` becomes the
// vertices of the feature that holds it.
Vec3 NearestOnTriangle(Simplex& s, Vec3 a, Vec3 b, Vec3 c) {
    Vec3 ab = b - a;
    Vec3 ac = c - a;
    float d1 = -Dot(ab, a);
    float d2 = -Dot(ac, a);
    if (d1 <= 0.0f && d2 <= 0.0f) {
        s.points[0] = a;
        s.count = 1;
        return a;
    }
    float d3 = -Dot(ab, b);
    float d4 = -Dot(ac, b);
    if (d3 >= 0.0f && d4 <= d3) {
        s.points[0] = b;
        s.count = 1;
        return b;
    }
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
        return NearestOnSegment(s, a, b);
    }
    float d5 = -Dot(ab, c);
    float d6 = -Dot(ac, c);
    if (d6 >= 0.0f && d5 <= d6) {
        s.points[0] = c;
        s.count = 1;
        return c;
    }
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
        return NearestOnSegment(s, a, c);
    }
    float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) {
        return NearestOnSegment(s, b, c);
    }
    float sum = va + vb + vc;
    if (!(sum > 0.0f)) {
        // A flat triangle: the nearest of its edges.
        Simplex best;
        Vec3 nearest = NearestOnSegment(best, a, b);
        Simplex other;
        for (auto [p, q] : {std::pair{a, c}, std::pair{b, c}}) {
            Vec3 candidate = NearestOnSegment(other, p, q);
            if (candidate.SquaredLength() < nearest.SquaredLength()) {
                nearest = candidate;
                best = other;
            }
        }
        s = best;
        return nearest;
    }
    s.points[0] = a;
    s.points[1] = b;
    s.points[2] = c;
    s.count = 3;
    return a + ab * (vb / sum) + ac * (vc / sum);
}

// True when the origin lies on the other side of face abc from vertex d (or the
// tetrahedron is flat there), so that the face may hold the nearest point.
bool OriginBeyondFace(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    Vec3 normal = Cross(b - a, c - a);
    float origin = -Dot(a, normal);
    float opposite = Dot(d - a, normal);
    return origin * opposite < 0.0f || std::fabs(opposite) <= 1e-12f;
}

// The point of the simplex's hull nearest the origin; reduces the simplex to the feature
// holding it. Sets `enclosed` when the hull is a tetrahedron holding the origin.
Vec3 NearestToOrigin(Simplex& s, bool& enclosed) {
    enclosed = false;
    switch (s.count) {
        case 1:
            return s.points[0];
        case 2:
            return NearestOnSegment(s, s.points[0], s.points[1]);
        case 3:
            return NearestOnTriangle(s, s.points[0], s.points[1], s.points[2]);
        default:
            break;
    }
    const Vec3 a = s.points[0];
    const Vec3 b = s.points[1];
    const Vec3 c = s.points[2];
    const Vec3 d = s.points[3];
    const Vec3 faces[4][4] = {{a, b, c, d}, {a, c, d, b}, {a, d, b, c}, {b, d, c, a}};
    bool anyBeyond = false;
    float bestSq = 0.0f;
    Vec3 best;
    Simplex bestSimplex;
    for (const auto& face : faces) {
        if (!OriginBeyondFace(face[0], face[1], face[2], face[3])) {
            continue;
        }
        Simplex candidate;
        Vec3 p = NearestOnTriangle(candidate, face[0], face[1], face[2]);
        if (!anyBeyond || p.SquaredLength() < bestSq) {
            anyBeyond = true;
            bestSq = p.SquaredLength();
            best = p;
            bestSimplex = candidate;
        }
    }
    if (!anyBeyond) {
        enclosed = true;
        return Vec3{};
    }
    s = bestSimplex;
    return best;
}

// Boolean GJK on the difference a - b, for the pairs without a closed-form test. It stops
// as soon as a support plane proves the shapes apart by more than the slack, or the nearest
// point of the difference comes within the slack of the origin.
bool ConvexOverlap(const PlacedShape& a, const PlacedShape& b) {
    Vec3 v = a.center - b.center;  // a point of the difference: both centres lie inside
    if (v.SquaredLength() <= kSlack * kSlack) {
        return true;
    }
    Simplex simplex;
    for (int iteration = 0; iteration < 64; ++iteration) {
        Vec3 w = Support(a, -v) - Support(b, v);
        float vLength = v.Length();
        // Every point of the difference lies at least this far along v: a lower bound on
        // the distance between the shapes.
        float lower = Dot(w, v) / vLength;
        if (lower > kSlack) {
            return false;
        }
        if (vLength - lower <= 1e-6f) {
            return true;  // converged within the slack
        }
        simplex.points[simplex.count++] = w;
        bool enclosed = false;
        v = NearestToOrigin(simplex, enclosed);
        if (enclosed || v.SquaredLength() <= kSlack * kSlack) {
            return true;
        }
    }
    // No separating plane found: near touching, where counting it touching is the safe side.
    return true;
}

}  // namespace

PlacedShape PlacedShape::Box(Vec3 center, Quat rotation, Vec3 halfExtents) {
    PlacedShape s = Placed(Kind::Box, center, rotation);
    s.halfExtents = halfExtents;
    return s;
}

PlacedShape PlacedShape::Sphere(Vec3 center, float radius) {
    PlacedShape s;
    s.kind = Kind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

PlacedShape PlacedShape::Capsule(Vec3 center, Quat rotation, float radius,
                                 float segmentHalfLength) {
    PlacedShape s = Placed(Kind::Capsule, center, rotation);
    s.radius = radius;
    s.halfHeight = segmentHalfLength;
    return s;
}

PlacedShape PlacedShape::Cylinder(Vec3 center, Quat rotation, float radius, float halfHeight) {
    PlacedShape s = Placed(Kind::Cylinder, center, rotation);
    s.radius = radius;
    s.halfHeight = halfHeight;
    return s;
}

Vec3 PlacedShape::BoundsExtents() const {
    switch (kind) {
        case Kind::Box:
            return AbsVec(axes[0]) * halfExtents.x + AbsVec(axes[1]) * halfExtents.y +
                   AbsVec(axes[2]) * halfExtents.z;
        case Kind::Sphere:
            return {radius, radius, radius};
        case Kind::Capsule:
            return AbsVec(axes[1]) * halfHeight + Vec3{radius, radius, radius};
        case Kind::Cylinder: {
            // A disc of radius r across axis u reaches r * sqrt(1 - u_k^2) along world axis k.
            Vec3 u = axes[1];
            Vec3 disc{std::sqrt(std::max(0.0f, 1.0f - u.x * u.x)),
                      std::sqrt(std::max(0.0f, 1.0f - u.y * u.y)),
                      std::sqrt(std::max(0.0f, 1.0f - u.z * u.z))};
            return AbsVec(u) * halfHeight + disc * radius;
        }
    }
    return {};
}

PlacedShape PlacedShape::Moved(Vec3 offset) const {
    PlacedShape s = *this;
    s.center += offset;
    return s;
}

bool PlacedShape::Overlaps(const PlacedShape& other) const {
    if (kind == Kind::Sphere) {
        return TouchesBall(other, center, radius);
    }
    if (other.kind == Kind::Sphere) {
        return TouchesBall(*this, other.center, other.radius);
    }
    if (kind == Kind::Box && other.kind == Kind::Box) {
        return BoxesOverlap(*this, other);
    }
    // Capsules and cylinders against boxes and each other: exact support functions.
    return ConvexOverlap(*this, other);
}

}  // namespace pinfall
