#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"

namespace pinfall {

// An item source in the scene (a ball shelf, a stack of food boxes): one item at each of
// its points; a taken item is replaced by one that grows from nothing and is ready again a
// few seconds later.
class Container : public Component {
    PINFALL_COMPONENT(Container)
  public:
    // Seconds a replacement takes to grow once its pause is over.
    static constexpr float kGrowSeconds = 2.0f;
    // Real-time pause before a replacement starts to grow.
    static constexpr float kGrowPauseSeconds = 0.5f;

    // Hands out one ready item chosen at random, or null when none is ready; the taker
    // owns it. A replacement starts growing at once at its point.
    Transform* GetItem();
    // Where helpers go to collect: the volume's position.
    Vec3 GetTopUpPoint() const;
    // Items ready to be taken.
    std::size_t ReadyCount() const { return _readyItems.size(); }
    // True when the item at `point` is ready.
    bool IsReadyAt(const Transform& point) const;

  protected:
    // Puts a ready item at every point.
    void OnFirstFrame() override;
    // A source loaded past its first frame has its items; those still growing are ready at
    // once (their growth does not carry over).
    void OnResume() override;

    // Makes a new item at `point`: ready at once, or growing first.
    virtual Transform* CreateObject(Transform& point, bool isAddToList);

    Ref<Transform> _itemTemplate;  // copied for each item; its scale is the full size
    Ref<BoxCollider> _box;         // the source's volume
    Ref<Transform> _points;        // each child is one place for an item
    // Ready items and their points, in the order they became ready (entry i of one list
    // goes with entry i of the other).
    std::vector<Ref<Transform>> _readyPoints;
    std::vector<Ref<Transform>> _readyItems;
    // Items growing at their points, likewise paired.
    std::vector<Ref<Transform>> _growingPoints;
    std::vector<Ref<Transform>> _growingItems;

  private:
    // Grows `item` from nothing to full size, then offers it at `point`.
    Routine AddObject(Ref<Transform> point, Ref<Transform> item, float duration);
    // Offers a grown item: off the growing lists, onto the ready ones.
    void MakeReady(Transform* point, Transform* item);
};

}  // namespace pinfall
