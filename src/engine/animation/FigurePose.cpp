/*
 * Converts between FigurePose values and their exact, case-sensitive names through one table,
 * whose order must match the enum.
 */
#include "platform/animation/FigurePose.h"

#include <array>

namespace pinfall {

namespace {
// Indexed by FigurePose.
constexpr std::array<std::string_view, 14> kNames = {
    "Idle",   "Walk",   "Carry",    "TakeBall",    "Throw", "Bad", "SoClose",
    "Strike", "PickUp", "HandOver", "CashGesture", "Sit",   "Eat", "StandUp",
};
// Catches a pose added before StandUp without a name, but not two names in the wrong order.
static_assert(kNames.size() == static_cast<std::size_t>(FigurePose::StandUp) + 1);
}  // namespace

std::optional<FigurePose> FigurePoseFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) {
            return static_cast<FigurePose>(i);
        }
    }
    return std::nullopt;
}

std::string_view FigurePoseName(FigurePose pose) {
    // Unchecked: `pose` must be a declared enumerator.
    return kNames[static_cast<std::size_t>(pose)];
}

std::span<const std::string_view> FigurePoseNames() {
    return kNames;
}

}  // namespace pinfall
