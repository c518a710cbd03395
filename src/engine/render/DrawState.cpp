/*
 * Skips a redundant program bind by comparing ids; BeginFrame resets the remembered id to 0, which
 * GL gives no program.
 */
#include "engine/render/DrawState.h"

namespace pinfall {

void DrawState::BeginFrame() {
    stats_ = {};
    currentProgram_ = 0;
}

void DrawState::UseProgram(const ShaderProgram& program) {
    if (program.Id() != currentProgram_) {
        program.Use();
        currentProgram_ = program.Id();
        ++stats_.programChanges;
    }
}

}  // namespace pinfall
