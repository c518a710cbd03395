/*
 * Pairs each item kind's name with its enumerator's number.
 */
#include "game/shared/PickableType.h"

namespace pinfall {

const EnumInfo& EnumNames<PickableType>::Get() {
    static const EnumInfo info{{{"Ball", 0}, {"Box", 1}}};
    return info;
}

}  // namespace pinfall
