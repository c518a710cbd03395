#include "engine/render/MeshBuilder.h"

#include <cmath>
#include <cstdint>

#include "platform/core/FloatMaths.h"

namespace pinfall {

namespace {
constexpr float kPi = 3.14159265f;

std::uint16_t Index(std::size_t i) {
    return static_cast<std::uint16_t>(i);
}

// Adds a flat disc facing `up` (true: +y) at height `y`.
void AddCap(MeshData& mesh, float y, float radius, int slices, bool up) {
    const std::size_t centre = mesh.vertices.size();
    const Vec3 normal{0, up ? 1.0f : -1.0f, 0};
    mesh.vertices.push_back({{0, y, 0}, normal});
    for (int i = 0; i <= slices; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(slices);
        mesh.vertices.push_back({{radius * Sin(a), y, radius * Cos(a)}, normal});
    }
    for (int i = 0; i < slices; ++i) {
        const std::size_t a = centre + 1 + static_cast<std::size_t>(i);
        if (up) {
            mesh.indices.insert(mesh.indices.end(), {Index(centre), Index(a), Index(a + 1)});
        } else {
            mesh.indices.insert(mesh.indices.end(), {Index(centre), Index(a + 1), Index(a)});
        }
    }
}
}  // namespace

MeshData MeshBuilder::Box() {
    MeshData mesh;
    // Each face: its normal and two in-face axes whose cross product is the normal.
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        const Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        const Vec3 v = Cross(n, u);
        const std::size_t base = mesh.vertices.size();
        const Vec3 c = n * 0.5f;
        mesh.vertices.push_back({c - u * 0.5f - v * 0.5f, n});
        mesh.vertices.push_back({c + u * 0.5f - v * 0.5f, n});
        mesh.vertices.push_back({c + u * 0.5f + v * 0.5f, n});
        mesh.vertices.push_back({c - u * 0.5f + v * 0.5f, n});
        // u x v = n x u x ... keep counter-clockwise seen from outside.
        const bool ccw = Dot(Cross(u, v), n) > 0.0f;
        if (ccw) {
            mesh.indices.insert(mesh.indices.end(),
                                {Index(base), Index(base + 1), Index(base + 2), Index(base),
                                 Index(base + 2), Index(base + 3)});
        } else {
            mesh.indices.insert(mesh.indices.end(),
                                {Index(base), Index(base + 2), Index(base + 1), Index(base),
                                 Index(base + 3), Index(base + 2)});
        }
    }
    return mesh;
}

MeshData MeshBuilder::Sphere(int slices, int stacks) {
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= stacks; ++i) {
        const float a = -0.5f * kPi + kPi * static_cast<float>(i) / static_cast<float>(stacks);
        profile.push_back({0.5f * Cos(a), 0.5f * Sin(a)});
    }
    profile.front().radius = 0.0f;
    profile.back().radius = 0.0f;
    return Lathe(profile, slices);
}

MeshData MeshBuilder::Cylinder(int slices) {
    MeshData mesh = Lathe({{0.5f, -0.5f}, {0.5f, 0.5f}}, slices);
    AddCap(mesh, 0.5f, 0.5f, slices, true);
    AddCap(mesh, -0.5f, 0.5f, slices, false);
    return mesh;
}

MeshData MeshBuilder::Capsule(int slices, int capStacks) {
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= capStacks; ++i) {
        const float a = -0.5f * kPi + 0.5f * kPi * static_cast<float>(i) / capStacks;
        profile.push_back({0.5f * Cos(a), -0.5f + 0.5f * Sin(a)});
    }
    for (int i = 0; i <= capStacks; ++i) {
        const float a = 0.5f * kPi * static_cast<float>(i) / capStacks;
        profile.push_back({0.5f * Cos(a), 0.5f + 0.5f * Sin(a)});
    }
    profile.front().radius = 0.0f;
    profile.back().radius = 0.0f;
    return Lathe(profile, slices);
}

MeshData MeshBuilder::Plane() {
    MeshData mesh;
    const Vec3 up{0, 1, 0};
    mesh.vertices = {{{-0.5f, 0, -0.5f}, up},
                     {{-0.5f, 0, 0.5f}, up},
                     {{0.5f, 0, 0.5f}, up},
                     {{0.5f, 0, -0.5f}, up}};
    mesh.indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

const std::vector<MeshBuilder::ProfilePoint>& MeshBuilder::PinProfile() {
    // A ten-pin's outline, in units of its height: a narrow foot, the wide belly a third of
    // the way up, the slim neck and the round head.
    static const std::vector<ProfilePoint> profile = [] {
        const ProfilePoint raw[] = {
            {0.000f, 0.000f}, {0.085f, 0.000f}, {0.120f, 0.040f}, {0.160f, 0.120f},
            {0.185f, 0.220f}, {0.188f, 0.290f}, {0.178f, 0.370f}, {0.150f, 0.450f},
            {0.110f, 0.530f}, {0.078f, 0.610f}, {0.068f, 0.670f}, {0.074f, 0.720f},
            {0.090f, 0.780f}, {0.098f, 0.840f}, {0.092f, 0.900f}, {0.074f, 0.950f},
            {0.045f, 0.985f}, {0.000f, 1.000f},
        };
        std::vector<ProfilePoint> out;
        for (const ProfilePoint& p : raw) {
            // Widest diameter 1, so the visual's size.x is the pin's diameter.
            out.push_back({p.radius * (0.5f / 0.188f), p.height - 0.5f});
        }
        return out;
    }();
    return profile;
}

MeshData MeshBuilder::Pin(int slices) {
    return Lathe(PinProfile(), slices);
}

MeshData MeshBuilder::Arrow(int slices) {
    // Each corner twice, so the faces on either side of it keep their own normals.
    MeshData mesh = Lathe({{0.0f, -0.5f},
                           {0.16f, -0.5f},
                           {0.16f, -0.5f},
                           {0.16f, 0.0f},
                           {0.16f, 0.0f},
                           {0.5f, 0.0f},
                           {0.5f, 0.0f},
                           {0.0f, 0.5f}},
                          slices);
    // Turned from along +y to along +z (a quarter turn about x keeps the winding).
    for (MeshVertex& v : mesh.vertices) {
        v.position = {v.position.x, -v.position.z, v.position.y};
        v.normal = {v.normal.x, -v.normal.z, v.normal.y};
    }
    return mesh;
}

MeshData MeshBuilder::Lathe(const std::vector<ProfilePoint>& profile, int slices) {
    MeshData mesh;
    const std::size_t rings = profile.size();
    const std::size_t ringSize = static_cast<std::size_t>(slices) + 1;
    for (std::size_t r = 0; r < rings; ++r) {
        // The normal is perpendicular to the outline, averaged over the two segments here.
        const ProfilePoint& prev = profile[r == 0 ? 0 : r - 1];
        const ProfilePoint& next = profile[r + 1 < rings ? r + 1 : r];
        const float dr = next.radius - prev.radius;
        const float dh = next.height - prev.height;
        float nr = dh;
        float nh = -dr;
        const float len = std::sqrt(nr * nr + nh * nh);
        if (len > 1e-6f) {
            nr /= len;
            nh /= len;
        }
        for (int s = 0; s <= slices; ++s) {
            const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(slices);
            const float sa = Sin(a);
            const float ca = Cos(a);
            mesh.vertices.push_back(
                {{profile[r].radius * sa, profile[r].height, profile[r].radius * ca},
                 Vec3{nr * sa, nh, nr * ca}.Normalized()});
        }
    }
    for (std::size_t r = 0; r + 1 < rings; ++r) {
        // A ring of radius 0 is a pole: the band's triangle with two corners there would have
        // no area, and the GL would still transform and set it up. A profile point given twice
        // (a sharp corner, each side with its own normals) makes a band of no area at all.
        const bool poleBelow = profile[r].radius == 0.0f;
        const bool poleAbove = profile[r + 1].radius == 0.0f;
        if (profile[r].radius == profile[r + 1].radius &&
            profile[r].height == profile[r + 1].height) {
            continue;
        }
        for (std::size_t s = 0; s < static_cast<std::size_t>(slices); ++s) {
            const std::size_t a = r * ringSize + s;
            const std::size_t b = a + ringSize;
            if (!poleBelow) {
                mesh.indices.insert(mesh.indices.end(), {Index(a), Index(a + 1), Index(b)});
            }
            if (!poleAbove) {
                mesh.indices.insert(mesh.indices.end(), {Index(a + 1), Index(b + 1), Index(b)});
            }
        }
    }
    return mesh;
}

}  // namespace pinfall
