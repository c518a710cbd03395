#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/core/SceneService.h"

namespace pinfall {

class Animator;
class AssetStore;

// Steps every active animator once per frame, in the animation stage, and keeps the parsed
// controller files so that figures sharing a file share one copy.
class AnimationSystem : public SceneService {
  public:
    void StepAnimation(const Time& time) override;

    // Animators join while active and enabled, in the order they became so.
    void Add(Animator& animator);
    void Remove(Animator& animator);
    std::size_t ActiveCount() const;

    // The controller at `path`, read through `store` on first request. Null when it cannot
    // be read or parsed, with one line per problem appended to `problems`.
    std::shared_ptr<const AnimatorController> Load(const AssetStore& store, std::string_view path,
                                                   std::vector<std::string>& problems);

  private:
    std::vector<Animator*> active_;
    // Animators enabled while the list is being stepped; they join after it.
    std::vector<Animator*> joining_;
    bool stepping_ = false;
    bool holes_ = false;  // entries nulled while stepping
    std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> controllers_;
};

// Reads and parses a controller through `store` without a cache (for scenes without an
// AnimationSystem). Same contract as AnimationSystem::Load.
std::shared_ptr<const AnimatorController> LoadAnimatorController(
    const AssetStore& store, std::string_view path, std::vector<std::string>& problems);

}  // namespace pinfall
