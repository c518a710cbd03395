#pragma once

// Stand-ins for the alley's classes that are not on this branch yet (the paid zones and the
// ball helpers): each has only the class name and the fields the sound observer reads,
// under the names the scene files use. They are added to objects by hand and never
// registered, so the real classes can join later. Header only, so that the sound benchmark
// adds zones from them too.

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"

namespace pinfall::test {

// A paid zone that is for sale: it does nothing; the test destroys it as a purchase would.
class StandInZone : public Component {
    PINFALL_COMPONENT(StandInZone)
};

// A paid zone that is not for sale: it removes itself in its creation hook.
class StandInZoneNotForSale : public Component {
    PINFALL_COMPONENT(StandInZoneNotForSale)
  protected:
    void OnCreate() override;
};

// A ball helper: a carrier class derived from the figure base, with its hand point.
class StandInHelper : public Component {
    PINFALL_COMPONENT(StandInHelper)
  public:
    Ref<Transform> _itemPoint;
};

inline const ComponentType& StandInZone::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<StandInZone>("UnlockZone").Build();
    return type;
}

inline const ComponentType& StandInZoneNotForSale::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<StandInZoneNotForSale>("UnlockZone").Build();
    return type;
}

inline void StandInZoneNotForSale::OnCreate() {
    GetScene().Destroy(GetObject());
}

// The game's figure base is "Character"; a helper derives from it under its own name.
inline const ComponentType& StandInHelper::StaticType() {
    static const ComponentType base = ComponentTypeBuilder<StandInHelper>("Character").Build();
    static const ComponentType type = ComponentTypeBuilder<StandInHelper>("Helper", &base)
                                          .Field("_itemPoint", &StandInHelper::_itemPoint)
                                          .Build();
    return type;
}

}  // namespace pinfall::test
