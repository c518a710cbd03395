/*
 * Ends the process with a message on stderr when kStops is set; otherwise only notifies the scene
 * and returns.
 */
#include "engine/core/NonFinite.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/TextEcho.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace pinfall {

void NonFinite::Report(const Object& object, const char* what) {
    Scene& scene = object.GetScene();
    if constexpr (kStops) {
        const std::string name = TextEcho::Named(object.Name());
        std::fprintf(stderr,
                     "pinfall: assertion failed: a NaN or infinite %s was given to the object "
                     "%s at game time %.3f s (frame %llu)\n",
                     what, name.c_str(), scene.GetTime().time,
                     static_cast<unsigned long long>(scene.GetTime().frameCount));
        std::abort();
    }
    // Since abort never returns, this runs only when kStops is false, and the caller must then
    // deal with the bad value itself.
    scene.CountNonFinite();
}

}  // namespace pinfall
