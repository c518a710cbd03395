#include "app/RunFault.h"

#include <cstdlib>
#include <new>
#include <string>

#include "app/Console.h"
#include "engine/core/HookPlace.h"
#include "engine/core/TextEcho.h"

namespace pinfall {

int RunFault::Report(const Scene& scene, std::exception_ptr error, std::FILE* to) {
    char when[96];
    std::snprintf(when, sizeof when, "at game time %.3f s (frame %llu)", scene.GetTime().time,
                  static_cast<unsigned long long>(scene.GetTime().frameCount));
    std::string where;
    std::string reason;
    if (const HookPlace::Place* place = HookPlace::Of(error)) {
        where = ", in the " + place->hook + " of " + place->componentName + " on " +
                TextEcho::Named(place->objectName);
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        reason = "out of memory";
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) {
        reason = "an exception that is not a std::exception";
    }
    Console::Line(to, "pinfall: the game stopped " + std::string(when) + where + ": " +
                          TextEcho::Escaped(reason));
    std::fflush(to);
    return kExitStatus;
}

void RunFault::Exit(const Scene& scene, std::exception_ptr error) {
    const int status = Report(scene, std::move(error));
    std::fflush(stdout);
    std::_Exit(status);
}

}  // namespace pinfall
