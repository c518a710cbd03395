#pragma once

// A physics record that watches its object's transform. Private to the physics engine.

#include "platform/core/Transform.h"

namespace pinfall {

// The records of one object (its fixed colliders, or its body) share the transform's one
// watcher as a chain: each hears of a move and passes the word on to the next. Every
// watcher of a transform is such a link.
struct PoseWatcherLink : PoseWatcher {
    PoseWatcherLink* nextWatcher = nullptr;

    // Joins the chain of `transform`'s watchers, whose pose was just read.
    void StartWatching(Transform& transform) {
        nextWatcher = static_cast<PoseWatcherLink*>(transform.GetPoseWatcher());
        transform.SetPoseWatcher(this);
    }

    // Leaves the chain of `transform`'s watchers.
    void StopWatching(Transform& transform) {
        if (transform.GetPoseWatcher() == this) {
            transform.SetPoseWatcher(nextWatcher);
        } else {
            auto* before = static_cast<PoseWatcherLink*>(transform.GetPoseWatcher());
            while (before->nextWatcher != this) {
                before = before->nextWatcher;
            }
            before->nextWatcher = nextWatcher;
        }
        nextWatcher = nullptr;
    }

  protected:
    ~PoseWatcherLink() = default;

    void PassOn(Transform& transform) {
        if (nextWatcher != nullptr) {
            nextWatcher->WorldPoseMayHaveChanged(transform);
        }
    }
};

}  // namespace pinfall
