/*
 * Turns a caught exception into one report line and an exit status, with the game time, frame and
 * hook added when a scene was running. The Exit forms print through the Report forms and then end
 * the process without running destructors or exit handlers.
 */
#include "app/RunFault.h"

#include <cstdlib>
#include <new>
#include <string>

#include "app/Console.h"
#include "engine/core/HookPlace.h"
#include "engine/core/TextEcho.h"

namespace pinfall {

namespace {
// Why `error` was thrown, in words.
std::string Reason(const std::exception_ptr& error) {
    // Rethrowing is the way to reach the type behind an exception_ptr; bad_alloc comes first
    // because the std::exception handler would catch it too.
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception that is not a std::exception";
    }
}
}  // namespace

int RunFault::Report(std::exception_ptr error, std::FILE* to) {
    Console::Line(to, "pinfall: stopped: " + TextEcho::Escaped(Reason(error)));
    std::fflush(to);
    return kExitStatus;
}

void RunFault::Exit(std::exception_ptr error) {
    const int status = Report(std::move(error));
    // _Exit need not flush stdio, so buffered output could be lost without this.
    std::fflush(stdout);
    std::_Exit(status);
}

int RunFault::Report(const Scene& scene, std::exception_ptr error, std::FILE* to) {
    char when[96];
    std::snprintf(when, sizeof when, "at game time %.3f s (frame %llu)", scene.GetTime().time,
                  static_cast<unsigned long long>(scene.GetTime().frameCount));
    std::string where;
    // A null place leaves where empty, and the line then gives only the time and the reason.
    if (const HookPlace::Place* place = HookPlace::Of(error)) {
        where = ", in the " + place->hook + " of " + place->componentName + " on " +
                TextEcho::Named(place->objectName);
    }
    Console::Line(to, "pinfall: the game stopped " + std::string(when) + where + ": " +
                          TextEcho::Escaped(Reason(error)));
    std::fflush(to);
    return kExitStatus;
}

void RunFault::Exit(const Scene& scene, std::exception_ptr error) {
    const int status = Report(scene, std::move(error));
    std::fflush(stdout);
    std::_Exit(status);
}

}  // namespace pinfall
