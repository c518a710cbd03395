/*
 * Keeps one indexed mesh in static buffers and draws many copies of it in one call. Upload records
 * the whole vertex layout in the vertex array, so Draw only binds that, refills the instance
 * buffer and issues the call. Draw selects no shader program: the caller must have made one
 * current.
 */
#include "engine/render/GpuMesh.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>

#include "engine/render/MeshData.h"

namespace pinfall {

// A mesh that was not uploaded still has zero names, which the GL ignores here.
GpuMesh::~GpuMesh() {
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteBuffers(1, &indexBuffer_);
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteVertexArrays(1, &vao_);
}

void GpuMesh::Upload(const MeshData& data) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glGenBuffers(1, &instanceBuffer_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    // The vertex array remembers this binding, so it must be made while `vao_` is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    // Each attribute pointer captures the buffer bound at that moment, hence this bind before the
    // instance attributes. The buffer gets its storage in Draw.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // A matrix attribute takes four slots, 2 to 5, one per column of 16 bytes; divisor 1 advances
    // them per instance instead of per vertex.
    for (int column = 0; column < 4; ++column) {
        glEnableVertexAttribArray(static_cast<GLuint>(2 + column));
        glVertexAttribPointer(static_cast<GLuint>(2 + column), 4, GL_FLOAT, GL_FALSE,
                              sizeof(MeshInstance),
                              reinterpret_cast<void*>(sizeof(float) * 4 * column));
        glVertexAttribDivisor(static_cast<GLuint>(2 + column), 1);
    }
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                          reinterpret_cast<void*>(offsetof(MeshInstance, color)));
    glVertexAttribDivisor(6, 1);

    glBindVertexArray(0);
    indexCount_ = static_cast<int>(data.indices.size());
}

void GpuMesh::Draw(const std::vector<MeshInstance>& list, RenderStats& stats) {
    if (list.empty()) {
        return;
    }
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const std::size_t bytes = list.size() * sizeof(MeshInstance);
    // Grows at least twofold, so a slowly lengthening list seldom reallocates: from 100, a list of
    // 101 makes room for 200. Storage must exist before glBufferSubData writes to it.
    if (list.size() > instanceCapacity_) {
        instanceCapacity_ = std::max(list.size(), instanceCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(MeshInstance)), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), list.data());
    ++stats.uploads;
    glDrawElementsInstanced(GL_TRIANGLES, indexCount_, GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(list.size()));
    ++stats.drawCalls;
    stats.instances += static_cast<int>(list.size());
    stats.triangles += indexCount_ / 3 * static_cast<int>(list.size());
}

}  // namespace pinfall
