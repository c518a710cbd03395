#pragma once

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/GameSetup.h"
#include "game/player/Player.h"
#include "scene/FolderAssetStore.h"
#include "scene/SceneLoader.h"
#include "support/EngineTestWorld.h"

namespace pinfall::test {

// Reads a fixture file under tests/fixtures.
inline std::string ReadFixture(const std::string& relative) {
    std::ifstream in(std::string(PINFALL_FIXTURES_DIR) + "/" + relative);
    if (!in) {
        throw std::runtime_error("cannot read fixture " + relative);
    }
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A test world with the game's components, loaded from a scene text (by default the small
// carrying scene: a player, a ball shelf, a box shelf, a bin, the cash display), not started.
// `registerMore` adds a test's own classes to the catalog before the scene loads.
class GameTestScene : public EngineTestWorld {
  public:
    explicit GameTestScene(const std::string& text = ReadFixture("game/carry_scene.json"),
                           bool checkSceneRules = false, std::uint64_t seed = 1,
                           void (*registerMore)(Catalog&) = nullptr)
        : EngineTestWorld(seed) {
        AddService<FolderAssetStore>(std::string(PINFALL_SOURCE_DIR) + "/assets");
        if (registerMore != nullptr) {
            registerMore(catalog);
        }
        RegisterGameComponents(catalog);
        loaded =
            SceneLoader::LoadInto(scene, text, "scene.json", catalog, problems, checkSceneRules);
    }

    // The problems the loader found, one per line.
    std::string Problems() const {
        std::string all;
        for (const auto& line : problems) {
            all += line + "\n";
        }
        return all;
    }

    Object& Named(const std::string& name) const {
        for (const auto& object : scene.Objects()) {
            if (object != nullptr && object->Name() == name && !object->IsTemplate()) {
                return *object;
            }
        }
        throw std::runtime_error("no object named " + name);
    }
    template <class T>
    T& Get(const std::string& name) const {
        T* found = Named(name).GetComponent<T>();
        if (found == nullptr) {
            throw std::runtime_error("object " + name + " lacks the component asked for");
        }
        return *found;
    }
    Player& ThePlayer() const { return Get<Player>("Player"); }
    Transform& PlayerTransform() const { return Named("Player").GetTransform(); }

    // Pointer events that arrive in the next frame.
    void Press(Vec2 at) { pointer.Add(Now() + kHalfFrame, PointerTimeline::Action::Down, at); }
    void MoveTo(Vec2 at) { pointer.Add(Now() + kHalfFrame, PointerTimeline::Action::Move, at); }
    void Release(Vec2 at) { pointer.Add(Now() + kHalfFrame, PointerTimeline::Action::Up, at); }

    // Walks the player through `waypoints` on the floor as a finger would, steering the drag
    // toward the next one every frame, until the last is within `near` or `seconds` pass;
    // then lets go. Answers whether the last was reached.
    bool WalkThrough(const std::vector<Vec3>& waypoints, double seconds, float near = 0.3f) {
        const Vec2 press{270, 480};
        Press(press);
        Step();
        std::size_t next = 0;
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0) && next < waypoints.size();
             ++frame) {
            Vec3 to = waypoints[next] - PlayerTransform().Position();
            to.y = 0.0f;
            if (to.Length() < near) {
                ++next;
                continue;
            }
            const float length = std::max(to.Length(), 1e-3f);
            MoveTo(press + Vec2{to.x / length, to.z / length} * 100.0f);
            Step();
        }
        Release(press);
        Step();
        return next == waypoints.size();
    }

    // A copy of the named template, standing at `at`, as a source would hand it out.
    Transform& MakeItem(const std::string& templateName, Vec3 at) {
        for (const auto& object : scene.Objects()) {
            if (object != nullptr && object->Name() == templateName && object->IsTemplate()) {
                Transform& item = scene.Copy(*object).GetTransform();
                item.SetPosition(at);
                return item;
            }
        }
        throw std::runtime_error("no template named " + templateName);
    }

    bool loaded = false;
    std::vector<std::string> problems;

  private:
    static constexpr double kHalfFrame = kHeadlessFrameSeconds / 2.0;
};

}  // namespace pinfall::test
