#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/GameSetup.h"
#include "game/customers/Customer.h"
#include "game/lane/Track.h"
#include "game/shared/IPickable.h"
#include "platform/core/ComponentType.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Text.h"
#include "platform/ui/WorldText.h"
#include "scene/FolderAssetStore.h"
#include "scene/SceneLoader.h"
#include "support/EngineTestWorld.h"
#include "support/GameTestScene.h"

namespace pinfall::test {

// A carrier that hands over the balls it was given, last first, whenever a receiver asks:
// a second carrier beside the player for the rack's tests.
class TestCarrier : public Component, public IPickable {
    PINFALL_COMPONENT(TestCarrier)
  public:
    Transform* IsCanGetItem(PickableType type) override {
        ++asked;
        if (type != PickableType::Ball || balls.empty()) {
            return nullptr;
        }
        Transform* ball = balls.back().Get();
        balls.pop_back();
        return ball;
    }
    std::vector<Ref<Transform>> balls;
    int asked = 0;
};

inline const ComponentType& TestCarrier::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<TestCarrier>("TestCarrier").Build();
    return type;
}

// The small lane scene (tests/fixtures/game/lane_scene.json): a player, one lane with ten
// pins on a floor, its rack and reset boxes, two test carriers and four inactive customers
// that stand in for bowlers. Loaded, not started.
class LaneTestScene : public GameTestScene {
  public:
    explicit LaneTestScene(const std::string& text = ReadFixture("game/lane_scene.json"),
                           std::uint64_t seed = 1)
        : GameTestScene(text, false, seed,
                        [](Catalog& c) { c.Register(TestCarrier::StaticType()); }) {}

    Track& Lane() const { return Get<Track>("Lane"); }
    Player& ThePlayer() const { return Get<Player>("Player"); }
    Customer& Bowler(char which) const { return Get<Customer>(std::string("Customer ") + which); }
    TestCarrier& Carrier(char which) const {
        return Get<TestCarrier>(std::string("Carrier ") + which);
    }
    Transform& RackBox() const { return Named("Rack Box").GetTransform(); }
    Transform& ResetBox() const { return Named("Reset Box").GetTransform(); }
    const std::string& CounterText() const { return Lane().Counter()->GetText(); }
    Color CounterColor() const { return Lane().Counter()->GetColor(); }

    // A fresh ball standing at `at`.
    Transform& MakeBall(Vec3 at) {
        for (const auto& object : scene.Objects()) {
            if (object != nullptr && object->Name() == "Ball" && object->IsTemplate()) {
                Transform& ball = scene.Copy(*object).GetTransform();
                ball.SetPosition(at);
                return ball;
            }
        }
        throw std::runtime_error("no ball template");
    }
    // Gives the carrier `count` balls and stands it in the rack box.
    void LoadCarrier(char which, int count) {
        TestCarrier& carrier = Carrier(which);
        for (int i = 0; i < count; ++i) {
            carrier.balls.emplace_back(
                &MakeBall(carrier.GetTransform().Position() + Vec3{0, 1, 0}));
        }
    }
    void StandIn(Transform& figure, const Transform& box) { figure.SetPosition(box.Position()); }
    void StandAway(Transform& figure) { figure.SetPosition({-12, 0, -8}); }

    // Racks `count` balls straight away and lets them come to rest.
    void FillRack(int count) {
        for (int i = 0; i < count; ++i) {
            Lane().AddBall(MakeBall(RackBox().Position() + Vec3{0, 1, 0}));
        }
        Step(60);
    }
    // Knocks pin `index` as a bowling ball would: it moves at 3 units per second, by default
    // straight up so that it touches no other pin on its way.
    void Knock(std::size_t index, Vec3 velocity = {0.0f, 3.0f, 0.0f}) {
        Lane().Pins().at(index).Rigidbody->SetVelocity(velocity);
    }
    // The back row's left corner pin, and a push that sends it away from the others.
    static constexpr std::size_t kCornerPin = 6;
    static constexpr Vec3 kOutward{-3.0f, 0.0f, 0.0f};
    // The live floating texts (copies of the reward template) and what they read.
    std::vector<Text*> FloatingTexts() const {
        std::vector<Text*> out;
        for (const auto& object : scene.Objects()) {
            if (object != nullptr && object->Name() == "Reward" && object->ActiveSelf() &&
                !object->IsDestroyPending()) {
                out.push_back(object->GetComponent<Text>());
            }
        }
        return out;
    }
};

}  // namespace pinfall::test
