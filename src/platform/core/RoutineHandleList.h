#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "platform/core/Routine.h"

namespace pinfall {

// A component's list of the routines it started and that still run. The first few handles
// live inside the list, so that a component copied in play starts its first routines
// without touching the heap; past them the list moves to the heap and stays there.
class RoutineHandleList {
  public:
    static constexpr std::size_t kInside = 4;

    std::span<const RoutineHandle> Handles() const {
        if (onHeap_) {
            return {heap_.data(), heap_.size()};
        }
        return {inside_.data(), insideCount_};
    }
    bool Empty() const { return Handles().empty(); }
    bool Contains(RoutineHandle handle) const {
        const std::span<const RoutineHandle> handles = Handles();
        return std::find(handles.begin(), handles.end(), handle) != handles.end();
    }

    void Add(RoutineHandle handle) {
        if (!onHeap_ && insideCount_ < kInside) {
            inside_[insideCount_++] = handle;
            return;
        }
        if (!onHeap_) {
            heap_.assign(inside_.begin(), inside_.begin() + insideCount_);
            onHeap_ = true;
        }
        heap_.push_back(handle);
    }

    // Makes room for `count` handles at once, so that starting that many takes no heap.
    void Reserve(std::size_t count) {
        if (count <= (onHeap_ ? heap_.capacity() : kInside)) {
            return;
        }
        if (!onHeap_) {
            heap_.assign(inside_.begin(), inside_.begin() + insideCount_);
            onHeap_ = true;
        }
        heap_.reserve(std::max(count, 2 * heap_.capacity()));
    }
    std::size_t Count() const { return Handles().size(); }

    // Removes the handle if it is listed; the last one takes its place.
    void Remove(RoutineHandle handle) {
        RoutineHandle* first = onHeap_ ? heap_.data() : inside_.data();
        const std::size_t count = onHeap_ ? heap_.size() : insideCount_;
        RoutineHandle* found = std::find(first, first + count, handle);
        if (found == first + count) {
            return;
        }
        *found = first[count - 1];
        if (onHeap_) {
            heap_.pop_back();
        } else {
            --insideCount_;
        }
    }

  private:
    std::array<RoutineHandle, kInside> inside_{};
    std::size_t insideCount_ = 0;
    bool onHeap_ = false;
    std::vector<RoutineHandle> heap_;
};

}  // namespace pinfall
