#include "engine/render/ShadowPass.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/render/EmbeddedShaders.h"

namespace pinfall {

ShadowPass::~ShadowPass() {
    glDeleteFramebuffers(1, &mapFramebuffer_);
    glDeleteTextures(1, &mapTexture_);
}

bool ShadowPass::Init(const char* versionLine, std::string& error) {
    const char* litVertex = FindEmbeddedShader("lit.vert", error);
    const char* depthFragment = FindEmbeddedShader("depth.frag", error);
    const char* floorVertex = FindEmbeddedShader("floor-shadow.vert", error);
    const char* floorFragment = FindEmbeddedShader("floor-shadow.frag", error);
    if (litVertex == nullptr || depthFragment == nullptr || floorVertex == nullptr ||
        floorFragment == nullptr) {
        return false;
    }
    return floorShadow_.Build("floor shadow", versionLine, floorVertex, floorFragment, error) &&
           depth_.Build("depth", versionLine, litVertex, depthFragment, error);
}

bool ShadowPass::EnsureMap() {
    if (mapFramebuffer_ != 0) {
        return true;
    }
    glGenTextures(1, &mapTexture_);
    glBindTexture(GL_TEXTURE_2D, mapTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kMapSize, kMapSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Linear filtering of a compared depth texture: each tap is a 2 x 2 blend.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &mapFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, mapFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, mapTexture_, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteFramebuffers(1, &mapFramebuffer_);
        glDeleteTextures(1, &mapTexture_);
        mapFramebuffer_ = mapTexture_ = 0;
        return false;
    }
    return true;
}

Mat4 ShadowPass::LightMatrix(Vec3 toLight, const Mat4& invViewProjection, float floorY) const {
    // The ground the camera sees: its frustum's edges down to the floor, no farther than
    // most of a lane (beyond, shadows would be a pixel or two and cost a sharper map
    // everywhere), plus the near corners.
    constexpr float kFarthest = 28.0f;
    Vec3 points[8];
    int count = 0;
    for (int corner = 0; corner < 4; ++corner) {
        const float x = (corner & 1) != 0 ? 1.0f : -1.0f;
        const float y = (corner & 2) != 0 ? 1.0f : -1.0f;
        const Vec3 nearPoint = TransformPoint(invViewProjection, {x, y, -1.0f});
        const Vec3 farPoint = TransformPoint(invViewProjection, {x, y, 1.0f});
        Vec3 dir = (farPoint - nearPoint).Normalized();
        float reach = kFarthest;
        if (dir.y < -1e-4f) {
            reach = std::min(reach, (floorY - nearPoint.y) / dir.y);
        }
        points[count++] = nearPoint;
        points[count++] = nearPoint + dir * std::max(reach, 0.0f);
    }
    Vec3 centre = Vec3::Zero();
    for (const Vec3& p : points) {
        centre = centre + p * (1.0f / 8.0f);
    }
    const Vec3 forward = -toLight;
    const Vec3 right = Cross(Vec3::Up(), forward).Normalized();
    const Vec3 up = Cross(forward, right);
    float radius = 1.0f;
    for (const Vec3& p : points) {
        const Vec3 d = p - centre;
        radius = std::max(radius, std::max(std::fabs(Dot(d, right)), std::fabs(Dot(d, up))));
    }
    radius += 1.5f;  // casters at the edge, as tall as a figure
    // Snapped to whole texels, so edges do not crawl as the camera follows the figure.
    const float texel = 2.0f * radius / static_cast<float>(kMapSize);
    const float cr = std::floor(Dot(centre, right) / texel) * texel;
    const float cu = std::floor(Dot(centre, up) / texel) * texel;
    const float cf = Dot(centre, forward);
    const float depth = radius + 30.0f;
    Mat4 m;
    const Vec3 rows[3] = {right * (1.0f / radius), up * (1.0f / radius), forward * (1.0f / depth)};
    const float offsets[3] = {-cr / radius, -cu / radius, -cf / depth};
    for (int row = 0; row < 3; ++row) {
        m.At(row, 0) = rows[row].x;
        m.At(row, 1) = rows[row].y;
        m.At(row, 2) = rows[row].z;
        m.At(row, 3) = offsets[row];
    }
    return m;
}

void ShadowPass::DrawMap(const Mat4& light, std::span<GpuMesh> meshes) {
    glBindFramebuffer(GL_FRAMEBUFFER, mapFramebuffer_);
    glViewport(0, 0, kMapSize, kMapSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    state_.UseProgram(depth_);
    glUniformMatrix4fv(depth_.Uniform("uViewProjection"), 1, GL_FALSE, light.m);
    DrawCasters(meshes);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void ShadowPass::DrawCasters(std::span<GpuMesh> meshes) {
    for (GpuMesh& mesh : meshes) {
        mesh.Draw(mesh.casters, state_.Stats());
    }
}

void ShadowPass::DrawFloorShadows(Vec3 toLight, const Mat4& viewProjection, float floorY,
                                  std::span<GpuMesh> meshes) {
    // Flattened along the light, the faces turned to it cover the whole outline of a closed
    // shape and keep their winding; the faces turned away land on the same pixels reversed,
    // so culling them halves the triangles and leaves the shadow as it was.
    glEnable(GL_CULL_FACE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    state_.UseProgram(floorShadow_);
    glUniformMatrix4fv(floorShadow_.Uniform("uViewProjection"), 1, GL_FALSE, viewProjection.m);
    glUniform3f(floorShadow_.Uniform("uToLight"), toLight.x, toLight.y, toLight.z);
    glUniform1f(floorShadow_.Uniform("uFloorY"), floorY);
    glUniform1f(floorShadow_.Uniform("uLift"), kFloorShadowLift);
    DrawCasters(meshes);
    glDisable(GL_STENCIL_TEST);
}

}  // namespace pinfall
