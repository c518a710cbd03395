#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "game/economy/CashierPeople.h"
#include "game/lane/Track.h"
#include "support/GameTestScene.h"

namespace pinfall::test {

// The shipped level's text.
inline std::string ShippedAlley() {
    return ReadFixture("../../assets/scenes/alley.json");
}

// The shipped level with all four of its lanes open and four more copies beside them.
inline std::string EightLaneAlley() {
    std::string text = ShippedAlley();
    const std::string inactive = R"(, "active": false)";
    for (const char* closed : {"Lane 2", "Lane 3", "Lane 4"}) {
        // The lane's line, whatever else it says: its name, its copy of the lane, its place.
        const std::size_t at = text.find(std::string(R"({"name": ")") + closed + "\"");
        const std::size_t end = at == std::string::npos ? at : text.find('\n', at);
        const std::size_t flag = at == std::string::npos ? at : text.find(inactive, at);
        if (at == std::string::npos || flag == std::string::npos || flag > end) {
            throw std::runtime_error(std::string("the alley has no closed ") + closed);
        }
        text.erase(flag, inactive.size());
    }
    // The copies go in before lane 2, among the hall's objects, whatever lane 1 carries.
    const std::size_t at = text.find(R"({"name": "Lane 2")");
    if (at == std::string::npos) {
        throw std::runtime_error("the alley has no lane 2");
    }
    std::string more;
    for (int i = 5; i <= 8; ++i) {
        more += "{\"name\": \"Lane " + std::to_string(i) +
                "\", \"copy\": \"lane\", \"position\": [" + std::to_string(3 * (i - 1)) +
                ".0, 0, 0]},\n";
    }
    text.insert(at, more);
    return text;
}

// Keeps a started alley's lanes in play as the player and ball helpers would: a rack short
// of balls is given a fresh one, a lane whose pins are down is stood again by the player
// stepping into its reset box, and otherwise the player waits at the till, collecting.
class AlleyKeeper {
  public:
    explicit AlleyKeeper(GameTestScene& world) : world_(world) {
        lanes_ = world.scene.FindAll<Track>();
        for (const auto& object : world.scene.Objects()) {
            if (object != nullptr && object->IsTemplate() && object->Name() == "Ball") {
                ball_ = object.get();
            }
        }
        till_ = world.scene.FindFirst<CashierPeople>();
        if (lanes_.empty() || ball_ == nullptr || till_ == nullptr) {
            throw std::runtime_error("the alley lacks a lane, the ball template or the till");
        }
    }

    // Once a frame, before it.
    void Tend() {
        Transform& player = world_.PlayerTransform();
        Vec3 stand = till_->CashPlace()->Position() + Vec3{0.0f, -0.84f, 1.2f};
        for (Track* lane : lanes_) {
            if (lane->BallCount() < 2) {
                Transform& fresh = world_.scene.Copy(*ball_).GetTransform();
                fresh.SetPosition(lane->GoTopUpBall() + Vec3{0.0f, 1.0f, 0.0f});
                lane->AddBall(fresh);
            }
            if (!lane->IsUpgraded() && !lane->IsPlay() &&
                lane->ReadyPinsCount() < static_cast<int>(lane->Pins().size())) {
                stand = lane->GoResetPins(player);
            }
        }
        if (Distance(player.Position(), stand) > 0.01f) {
            player.SetPosition(stand);
        }
    }

    const std::vector<Track*>& Lanes() const { return lanes_; }

  private:
    GameTestScene& world_;
    std::vector<Track*> lanes_;
    const Object* ball_ = nullptr;
    CashierPeople* till_ = nullptr;
};

}  // namespace pinfall::test
