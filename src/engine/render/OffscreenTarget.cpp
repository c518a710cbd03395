/*
 * Owns one framebuffer object with a colour and a depth-stencil renderbuffer, so that a frame can
 * be drawn at a size independent of the window. Create makes and attaches all three, Bind sends
 * drawing to them and Unbind sends it back to framebuffer 0. Each of these, and the destructor of
 * a created target, needs a current OpenGL context.
 */
#include "engine/render/OffscreenTarget.h"

#include <epoxy/gl.h>

namespace pinfall {

OffscreenTarget::~OffscreenTarget() {
    if (framebuffer_ != 0) {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(1, &colour_);
        glDeleteRenderbuffers(1, &depth_);
    }
}

bool OffscreenTarget::Create(int width, int height) {
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &colour_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Creation leaves framebuffer 0 bound, so a caller must still call Bind before drawing here.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

void OffscreenTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

void OffscreenTarget::Unbind() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace pinfall
