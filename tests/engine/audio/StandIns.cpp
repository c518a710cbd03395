/*
 * Builds the type descriptions by which the tests' replacement components are known, each with its
 * class name and the fields it offers by name. Every description is a function-local static, built
 * on the first call and returned by reference after that. Two of the classes share the name
 * "UnlockZone"; what sets them apart is the creation hook of the second.
 */
#include "StandIns.h"

#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace pinfall::test {

const ComponentType& StandInTrack::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<StandInTrack>("Track")
                                          .Field("_pointBall", &StandInTrack::_pointBall)
                                          .Build();
    return type;
}

const ComponentType& StandInDoor::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<StandInDoor>("Door")
                                          .Field("_enter", &StandInDoor::_enter)
                                          .Field("_exit", &StandInDoor::_exit)
                                          .Build();
    return type;
}

const ComponentType& StandInZone::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<StandInZone>("UnlockZone").Build();
    return type;
}

const ComponentType& StandInZoneNotForSale::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<StandInZoneNotForSale>("UnlockZone").Build();
    return type;
}

void StandInZoneNotForSale::OnCreate() {
    // Dooms the whole object and not only this component, so whatever else sits on the object goes
    // with it.
    GetScene().Destroy(GetObject());
}

// The game's figure base is "Character"; a helper derives from it under its own name.
const ComponentType& StandInHelper::StaticType() {
    // The base is a static too, because the derived description is given its address.
    static const ComponentType base = ComponentTypeBuilder<StandInHelper>("Character").Build();
    static const ComponentType type = ComponentTypeBuilder<StandInHelper>("Helper", &base)
                                          .Field("_itemPoint", &StandInHelper::_itemPoint)
                                          .Build();
    return type;
}

}  // namespace pinfall::test
