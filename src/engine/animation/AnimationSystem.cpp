/*
 * Steps the registered animators and hands out parsed controller files. Add and Remove may be
 * called from an event that StepAnimation is running, so the list keeps its size during the loop:
 * removals null their slot, additions wait in joining_, and both are settled when the step ends.
 * Load caches controllers by path on top of LoadAnimatorController, which reads and parses each
 * time.
 */
#include "engine/animation/AnimationSystem.h"

#include <algorithm>

#include "platform/animation/Animator.h"
#include "platform/core/AssetStore.h"
#include "platform/core/Time.h"

namespace pinfall {

void AnimationSystem::StepAnimation(const Time& time) {
    // Events may enable, disable or destroy animators mid-step (a customer's last clip
    // deactivates it): removals leave holes, additions wait; both settle afterwards, also
    // when an event throws.
    struct Settle {
        AnimationSystem& system;
        ~Settle() {
            system.stepping_ = false;
            if (system.holes_) {
                std::erase(system.active_, nullptr);
                system.holes_ = false;
            }
            system.active_.insert(system.active_.end(), system.joining_.begin(),
                                  system.joining_.end());
            system.joining_.clear();
        }
    } settle{*this};
    stepping_ = true;
    for (std::size_t i = 0; i < active_.size(); ++i) {
        // Null where an animator was removed earlier in this same step.
        if (Animator* animator = active_[i]) {
            animator->Step(time.deltaTime);
        }
    }
}

void AnimationSystem::Add(Animator& animator) {
    // Searching both lists keeps a repeated Add from making an animator run twice a frame. One
    // removed and added again during a step finds only its hole, joins at the end and next runs in
    // the following step.
    if (std::find(active_.begin(), active_.end(), &animator) != active_.end() ||
        std::find(joining_.begin(), joining_.end(), &animator) != joining_.end()) {
        return;
    }
    (stepping_ ? joining_ : active_).push_back(&animator);
}

void AnimationSystem::Remove(Animator& animator) {
    // An animator enabled and disabled within one step is still waiting here and must not be
    // merged in afterwards.
    std::erase(joining_, &animator);
    auto it = std::find(active_.begin(), active_.end(), &animator);
    if (it == active_.end()) {
        return;
    }
    // Erasing during the loop would shift later entries down and make it skip one.
    if (stepping_) {
        *it = nullptr;
        holes_ = true;
    } else {
        active_.erase(it);
    }
}

// Leaves out holes and counts those waiting: four slots with one null, plus two joining, give 4 -
// 1 + 2 = 5.
std::size_t AnimationSystem::ActiveCount() const {
    return active_.size() -
           static_cast<std::size_t>(std::count(active_.begin(), active_.end(), nullptr)) +
           joining_.size();
}

std::shared_ptr<const AnimatorController> AnimationSystem::Load(
    const AssetStore& store, std::string_view path, std::vector<std::string>& problems) {
    std::string key(path);
    if (auto it = controllers_.find(key); it != controllers_.end()) {
        return it->second;
    }
    auto controller = LoadAnimatorController(store, path, problems);
    // A failure is not cached, so the next request reads the file again and reports its problems
    // again.
    if (controller != nullptr) {
        controllers_.emplace(std::move(key), controller);
    }
    return controller;
}

std::shared_ptr<const AnimatorController> LoadAnimatorController(
    const AssetStore& store, std::string_view path, std::vector<std::string>& problems) {
    std::optional<std::string> text = store.Read(path);
    if (!text) {
        problems.push_back(std::string(path) +
                           ": no such animation controller in the assets (or the path is refused)");
        return nullptr;
    }
    return AnimatorController::Parse(*text, path, problems);
}

}  // namespace pinfall
