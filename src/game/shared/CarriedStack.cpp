/*
 * Keeps each carried item in two lists, the column and its kind's stack, and changes both together
 * on a push or pop. Only RelayColumn moves transforms, so Player calls it after PopKind may have
 * left a gap.
 */
#include "game/shared/CarriedStack.h"

#include <algorithm>

namespace pinfall {

std::size_t CarriedStack::Push(PickableType kind, Transform& item) {
    const std::size_t place = column_.size();
    byKind_[Index(kind)].emplace_back(&item);
    column_.emplace_back(&item);
    return place;
}

Transform* CarriedStack::PopKind(PickableType kind) {
    std::vector<Ref<Transform>>& stack = byKind_[Index(kind)];
    if (stack.empty()) {
        return nullptr;
    }
    Transform* item = stack.back().Get();
    stack.pop_back();
    // The item may lie mid-column: from Ball, Box, Ball, taking the Box shifts the second Ball
    // from place 2 to 1.
    RemoveFromColumn(item);
    return item;
}

Transform* CarriedStack::PopLast() {
    if (column_.empty()) {
        return nullptr;
    }
    Transform* item = column_.back().Get();
    column_.pop_back();
    for (std::vector<Ref<Transform>>& stack : byKind_) {
        if (!stack.empty() && stack.back() == item) {
            stack.pop_back();
            break;
        }
    }
    return item;
}

void CarriedStack::RelayColumn() const {
    for (std::size_t i = 0; i < column_.size(); ++i) {
        // A vanished item is skipped but still counts as a place: with step 0.6, index 2 stays at
        // height 1.2.
        if (Transform* item = column_[i].Get()) {
            item->SetLocalPosition(SlotPosition(i));
        }
    }
}

void CarriedStack::Reserve(std::size_t items) {
    column_.reserve(items);
    // Each kind gets the full room, since all items may be of one kind.
    for (std::vector<Ref<Transform>>& stack : byKind_) {
        stack.reserve(items);
    }
}

void CarriedStack::RemoveFromColumn(const Transform* item) {
    auto it = std::find_if(column_.begin(), column_.end(),
                           [&](const Ref<Transform>& carried) { return carried == item; });
    if (it != column_.end()) {
        column_.erase(it);
    }
}

}  // namespace pinfall
