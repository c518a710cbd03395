#pragma once

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/ComponentType.h"
#include "platform/core/SceneRules.h"
#include "platform/core/SceneService.h"

namespace pinfall {

class Scene;

// What a scene file may be made of: the component classes by name and the scene-wide rules.
// The program builds one from the engine's and the game's registration functions (one per
// subsystem folder) and hands it to the loader; a test builds its own, so nothing global is
// ever written.
class Catalog {
  public:
    // Adds a class; registering the same class twice is harmless, two classes of one name
    // are a programming error (throws).
    void Register(const ComponentType& type);
    const ComponentType* Find(std::string_view name) const;
    // Every class in registration order.
    const std::vector<const ComponentType*>& Types() const { return ordered_; }

    // A service the catalog's classes rely on in every scene (the game's books of money):
    // each scene built from the catalog gets its own, made by `make` before the scene's
    // objects, so that no hook ever runs without it.
    using ServiceMaker = std::unique_ptr<SceneService> (*)(Scene& scene);
    void AddSceneService(ServiceMaker make);
    // Gives `scene` one of each service added above, in the order they were added.
    void InstallSceneServices(Scene& scene) const;

    SceneRules& Rules() { return rules_; }
    const SceneRules& Rules() const { return rules_; }

    // Checks a built, unstarted scene: exactly one active component of each singleton
    // class, then every scene rule. One line per problem.
    void CheckScene(const Scene& scene, std::vector<std::string>& problems) const;

  private:
    std::unordered_map<std::string_view, const ComponentType*> byName_;
    std::vector<const ComponentType*> ordered_;
    SceneRules rules_;
    std::vector<ServiceMaker> serviceMakers_;
};

}  // namespace pinfall
