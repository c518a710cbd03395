#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "game/shared/PickableType.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace pinfall {

// The items a carrier holds (the player, a helper): one column on its hand point in the
// order taken, and per kind a last-in-first-out stack. An item is in the column exactly
// when it is in the stack of its kind, so the top of the column is always the top of its
// kind's stack. Places in the column are `step` apart, straight up from the hand point.
class CarriedStack {
  public:
    explicit CarriedStack(float step) : step_(step) {}

    std::size_t Count() const { return column_.size(); }
    bool Empty() const { return column_.empty(); }
    // Every carried item in the order taken; the index is its place in the column.
    const std::vector<Ref<Transform>>& Column() const { return column_; }
    // The carried items of one kind, the top last.
    const std::vector<Ref<Transform>>& OfKind(PickableType kind) const {
        return byKind_[Index(kind)];
    }

    float Step() const { return step_; }
    void SetStep(float step) { step_ = step; }
    // The local position of place `n` on the hand point.
    Vec3 SlotPosition(std::size_t n) const { return {0.0f, step_ * static_cast<float>(n), 0.0f}; }

    // Puts `item` on top of its kind's stack and of the column; returns its place.
    std::size_t Push(PickableType kind, Transform& item);
    // Takes the top item of `kind` out of the stack and the column, or null if there is
    // none. The items above it keep their positions until RelayColumn.
    Transform* PopKind(PickableType kind);
    // Takes the item taken most recently, of any kind, or null.
    Transform* PopLast();
    // Puts every item at its place at once (rotations untouched).
    void RelayColumn() const;

    // Room reserved up front, so carrying makes no allocation per take.
    void Reserve(std::size_t items);

  private:
    static std::size_t Index(PickableType kind) { return static_cast<std::size_t>(kind); }
    void RemoveFromColumn(const Transform* item);

    float step_;
    std::vector<Ref<Transform>> column_;
    std::array<std::vector<Ref<Transform>>, kPickableTypes.size()> byKind_;
};

}  // namespace pinfall
