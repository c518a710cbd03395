#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/audio/RecordingAudioService.h"
#include "engine/audio/SoundBank.h"
#include "engine/audio/SoundObserver.h"
#include "game/customers/CustomerController.h"
#include "game/customers/Door.h"
#include "game/economy/CashierPeople.h"
#include "game/economy/UnlockZone.h"
#include "game/economy/Upgrade.h"
#include "game/lane/Track.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/WorldText.h"
#include "support/BusyAlley.h"
#include "support/GameTestScene.h"
#include "support/ShippedSounds.h"

namespace pinfall::test {
namespace {

// The shipped level run headless with the real lanes, door, till and customers, heard
// through the recorder.
class AlleySoundTest : public ::testing::Test {
  protected:
    // Loads `text` (with or without the customers), starts it and listens from before its
    // first frame.
    void Open(const std::string& text, bool customers) {
        world = std::make_unique<GameTestScene>(text, true);
        ASSERT_TRUE(world->loaded) << world->Problems();
        if (!customers) {
            world->Named("Spawn point").SetActive(false);
        }
        world->Start();
        observer = std::make_unique<SoundObserver>(world->scene, audio, ShippedSounds());
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world->Step();
            observer->Observe();
        }
    }
    // Frames until `done` holds, at most `maxFrames`; whether it came to hold.
    template <class Done>
    bool Until(Done done, int maxFrames) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            Frames(1);
        }
        return done();
    }
    Track& Lane1() const { return world->Get<Track>("Lane 1"); }
    Player& ThePlayer() const { return world->ThePlayer(); }
    void StandAtTheRack() { world->PlayerTransform().SetPosition({1.5f, 0.0f, 3.6f}); }
    void StandAtTheShelf() { world->PlayerTransform().SetPosition({-1.5f, 0.0f, 2.9f}); }
    std::size_t Heard(SoundEffect effect) const { return audio.Count(effect); }

    std::unique_ptr<GameTestScene> world;
    RecordingAudioService audio;
    std::unique_ptr<SoundObserver> observer;
};

// The level's first loop, played by a script: three balls at the shelf (the carry limit of
// 2 and one for the open lane), then the bin.
TEST_F(AlleySoundTest, AScriptedPickUpPopsOncePerItemAndNothingElseSounds) {
    Open(ShippedAlley(), true);
    Frames(120);
    ASSERT_EQ(ThePlayer().TotalItems().size(), 3u);
    EXPECT_EQ(Heard(SoundEffect::PickUp), 3u);
    // Round the shelf and down to the bin in the front corner.
    const Vec3 bin = world->Named("Trash bin").GetTransform().Position();
    ASSERT_TRUE(world->WalkThrough({{0.0f, 0, 1.0f}, {bin.x + 0.6f, 0, bin.z + 1.0f}}, 4.0));
    Frames(120);
    ASSERT_TRUE(ThePlayer().TotalItems().empty()) << "the bin took every ball";
    EXPECT_EQ(Heard(SoundEffect::PickUp), 3u);
    for (const auto& played : audio.History()) {
        // The open lane brings customers, whose arrival swings the main door.
        if (played.effect == SoundEffect::DoorSwing) {
            continue;
        }
        EXPECT_EQ(played.effect, SoundEffect::PickUp);
        EXPECT_FLOAT_EQ(played.volume, ShippedSounds().For(GameEventKind::PlayerTookItem)->volume);
    }
}

TEST_F(AlleySoundTest, EachBallRackedClunksOnceWhenItRestsAndClosingUpIsSilent) {
    Open(ShippedAlley(), false);
    Frames(120);
    ASSERT_EQ(ThePlayer().CarriedCount(), 3u);
    audio.Clear();
    StandAtTheRack();
    ASSERT_TRUE(Until([&] { return Lane1().BallCount() == 3; }, 120));
    // The last ball handed over glides for a few frames before it rests.
    EXPECT_LT(Heard(SoundEffect::RackClunk), 3u);
    Frames(120);
    EXPECT_EQ(Heard(SoundEffect::RackClunk), 3u);
    // Each ball at rest pays the player, which chings once for the three (the cash sound's
    // gap), and nothing else sounds.
    EXPECT_EQ(Heard(SoundEffect::CashChing), 1u);
    EXPECT_EQ(audio.History().size(), 4u);

    // A bowler takes the front ball; the other two close up without a sound.
    Transform* taken = Lane1().GetBall();
    ASSERT_NE(taken, nullptr);
    world->scene.Destroy(taken->GetObject());
    Frames(120);
    EXPECT_EQ(Heard(SoundEffect::RackClunk), 3u);

    // One more from the shelf rests in the free slot.
    StandAtTheShelf();
    ASSERT_TRUE(Until([&] { return ThePlayer().CarriedCount() > 0; }, 120));
    StandAtTheRack();
    ASSERT_TRUE(Until([&] { return Lane1().BallCount() == 3; }, 120));
    Frames(60);
    EXPECT_EQ(Heard(SoundEffect::RackClunk), 4u);
}

TEST_F(AlleySoundTest, AStrikeOnTheCounterCheersOnce) {
    Open(ShippedAlley(), true);
    Frames(1);
    AlleyKeeper keeper(*world);
    // Until a customer has thrown: then every pin goes down as in a perfect throw.
    ASSERT_TRUE(Until(
        [&] {
            keeper.Tend();
            return Lane1().CustomerPlayer() != nullptr;
        },
        60 * 90));
    EXPECT_EQ(Heard(SoundEffect::StrikeCheer), 0u);
    for (const Track::Pin& pin : Lane1().Pins()) {
        pin.Rigidbody->SetVelocity({0.0f, 3.0f, 0.0f});
    }
    WorldText& counter = *Lane1().Counter();
    ASSERT_TRUE(Until([&] { return counter.GetText() == "STRIKE!"; }, 10));
    EXPECT_EQ(Heard(SoundEffect::StrikeCheer), 1u);
    // The counter shows it until the play ends and the pins are stood again: one cheer.
    ASSERT_TRUE(Until([&] { return Lane1().CustomerPlayer() == nullptr; }, 60 * 5));
    EXPECT_EQ(counter.GetText(), "STRIKE!");
    ASSERT_TRUE(Until(
        [&] {
            keeper.Tend();
            return counter.GetText() != "STRIKE!";
        },
        60 * 10));
    EXPECT_EQ(Heard(SoundEffect::StrikeCheer), 1u);
}

// Five piles taken one after another: the money comes in within the cash sound's gap, and
// chings once.
TEST_F(AlleySoundTest, CollectingFivePilesAtTheTillChingsOnce) {
    Open(ShippedAlley(), false);
    Frames(2);
    auto& till = *world->scene.FindFirst<CashierPeople>();
    till.AddCash(world->Named("Spawn point").GetTransform(), 50.0f);
    ASSERT_EQ(till.WaitingPiles().size(), 5u);
    audio.Clear();
    const float before = ThePlayer().Cash();
    world->PlayerTransform().SetPosition(till.CashPlace()->Position() + Vec3{0, -0.84f, 1.2f});
    ASSERT_TRUE(Until([&] { return ThePlayer().Cash() == before + 50.0f; }, 180));
    Frames(60);
    EXPECT_TRUE(till.WaitingPiles().empty());
    EXPECT_EQ(Heard(SoundEffect::CashChing), 1u);
    EXPECT_EQ(audio.History().size(), 1u);
}

// The main door's two leaves are one door: a swing of either creaks when the door has been
// quiet for the map's gap, and not otherwise.
TEST_F(AlleySoundTest, CustomersComingInSwingTheDoorWhichCreaksAtMostOncePerGap) {
    Open(ShippedAlley(), true);
    Frames(1);
    const Door& door = *Door::FindMain(world->scene);
    const float gap = ShippedSounds().For(GameEventKind::DoorSwung)->gapSeconds;
    ASSERT_GT(gap, 1.0f);
    double lastCreak = -1e9;
    int creaks = 0;
    // Counted here from the leaves themselves: a still leaf that starts to turn.
    struct Leaf {
        Transform* leaf;
        Quat last;
        bool turning = false;
    };
    std::vector<Leaf> leaves{{door.EnterLeaf(), door.EnterLeaf()->LocalRotation()},
                             {door.ExitLeaf(), door.ExitLeaf()->LocalRotation()}};
    int swings = 0;
    const auto& customers = world->scene.FindFirst<CustomerController>()->Bots();
    for (int frame = 0; frame < 60 * 60; ++frame) {
        Frames(1);
        for (Leaf& l : leaves) {
            const Quat now = l.leaf->LocalRotation();
            const bool turning = !(now == l.last);
            if (turning && !l.turning) {
                ++swings;
                const double at = world->scene.GetTime().realTime;
                if (at - lastCreak >= gap) {
                    ++creaks;
                    lastCreak = at;
                }
            }
            l.turning = turning;
            l.last = now;
        }
    }
    ASSERT_FALSE(customers.empty());
    EXPECT_GE(swings, 4) << "the door opens and closes for the first customers";
    EXPECT_GT(swings, creaks) << "a swing soon after another is silent";
    EXPECT_EQ(Heard(SoundEffect::DoorSwing), static_cast<std::size_t>(creaks));
}

TEST_F(AlleySoundTest, PinsStandingAreSilentAndAThrowIntoThemClatters) {
    Open(ShippedAlley(), false);
    Frames(180);
    EXPECT_EQ(Heard(SoundEffect::PinClatter), 0u);
    // A ball from the bowling spot, with a bowler's push, straight at the head pin.
    Object* ballTemplate = nullptr;
    for (const auto& object : world->scene.Objects()) {
        if (object->IsTemplate() && object->Name() == "Ball") {
            ballTemplate = object.get();
        }
    }
    ASSERT_NE(ballTemplate, nullptr);
    Object& ball = world->scene.Copy(*ballTemplate);
    ball.GetTransform().SetPosition({0.0f, 1.0f, 5.35f});
    Rigidbody& body = ball.AddComponent<Rigidbody>();
    body.SetMass(100.0f);
    body.AddVelocityChange({0.0f, -1.0f, 19.0f});
    Frames(180);
    int moved = 0;
    for (const Track::Pin& pin : Lane1().Pins()) {
        moved += Distance(pin.Rigidbody->GetTransform().Position(), pin.Position) > 0.1f ? 1 : 0;
    }
    ASSERT_GE(moved, 5) << "the throw knocked the pins about";
    ASSERT_GE(Heard(SoundEffect::PinClatter), 1u);
    float loudest = 0.0f;
    for (const auto& played : audio.History()) {
        if (played.effect == SoundEffect::PinClatter) {
            loudest = std::max(loudest, played.volume);
        }
    }
    EXPECT_GT(loudest, 0.5f);
}

TEST_F(AlleySoundTest, NothingPlaysWhileMutedThroughAMinuteOfPlay) {
    Open(ShippedAlley(), true);
    audio.SetMuted(true);
    Frames(1);
    AlleyKeeper keeper(*world);
    for (int frame = 0; frame < 60 * 60; ++frame) {
        keeper.Tend();
        Frames(1);
    }
    EXPECT_TRUE(audio.History().empty());
    EXPECT_GT(audio.Dropped(), 10u) << "pops, clunks, chings, swings and clatters were due";
}

// The level with money for everything: the first two zones of the chain bought (the second
// revealed by the first), then lane 1's upgrade; the spending itself is silent.
TEST_F(AlleySoundTest, EachZoneBoughtPlaysTheFanfareOnceAndPayingForItIsSilent) {
    Open(ShippedAlley(), false);
    ThePlayer().Type().FindField("_cash")->set(ThePlayer(), FieldValue{5000.0f});
    Frames(60);
    audio.Clear();
    auto buy = [&](Component* zone, Vec3 where) {
        Ref<Component> bought(zone);
        world->PlayerTransform().SetPosition(where);
        EXPECT_TRUE(Until([&] { return !bought; }, 60 * 30));
        world->PlayerTransform().SetPosition({-2.0f, 0.0f, -4.0f});  // away from every area
        Frames(30);
    };
    auto& lane2 = world->Get<UnlockZone>("Zone lane 2");
    buy(&lane2, lane2.PayingArea()->GetTransform().Position());
    EXPECT_EQ(Heard(SoundEffect::ZoneFanfare), 1u);
    auto& cafe = world->Get<UnlockZone>("Zone cafe");
    ASSERT_TRUE(cafe.GetObject().ActiveInHierarchy()) << "the first zone reveals it";
    buy(&cafe, cafe.PayingArea()->GetTransform().Position());
    EXPECT_EQ(Heard(SoundEffect::ZoneFanfare), 2u);
    auto* upgrade = world->Named("Lane 1").GetComponentInChildren<Upgrade>();
    ASSERT_NE(upgrade, nullptr);
    buy(upgrade, upgrade->Point()->Position());
    EXPECT_EQ(Heard(SoundEffect::ZoneFanfare), 3u);
    EXPECT_EQ(Heard(SoundEffect::CashChing), 0u);
}

TEST_F(AlleySoundTest, AZoneNotForSaleRemovesItselfWithoutAFanfare) {
    std::string text = ShippedAlley();
    const std::string forSale = R"("_isNeedUnlock": true, "_collider": "zoneLane2Area")";
    ASSERT_NE(text.find(forSale), std::string::npos);
    text.replace(text.find(forSale), forSale.size(),
                 R"("_isNeedUnlock": false, "_collider": "zoneLane2Area")");
    Open(text, false);
    Frames(120);
    EXPECT_THROW(world->Named("Zone lane 2"), std::runtime_error) << "it removed itself";
    EXPECT_EQ(Heard(SoundEffect::ZoneFanfare), 0u);
}

// Eight lanes in play at once, every voice the observer starts mixed as the device would:
// the clatters stay within two at a time, the mix never reaches full scale, and the
// mixer's limiter, which keeps it so, seldom has to act.
TEST_F(AlleySoundTest, EightLanesInPlayNeverClip) {
    Open(EightLaneAlley(), true);
    Frames(1);
    AlleyKeeper keeper(*world);
    for (Track* lane : keeper.Lanes()) {
        lane->Upgrade({270.0f, 480.0f, 0.0f});
    }
    const SoundBank bank = SoundBank::Synthesised(48000);
    Mixer mixer(bank);
    constexpr int kSamplesPerFrame = 48000 / 60;
    std::vector<float> out(2 * kSamplesPerFrame);
    float peak = 0.0f;
    std::size_t heard = 0;
    std::vector<double> clatters;
    int limitedMoments = 0;
    bool wasLimited = false;
    constexpr int kFrames = 60 * 90;
    for (int frame = 0; frame < kFrames; ++frame) {
        keeper.Tend();
        Frames(1);
        for (; heard < audio.History().size(); ++heard) {
            const auto& played = audio.History()[heard];
            mixer.Start(played.effect, played.volume, played.pan);
            if (played.effect == SoundEffect::PinClatter) {
                clatters.push_back(world->scene.GetTime().realTime);
            }
        }
        mixer.Mix(out.data(), kSamplesPerFrame);
        for (float sample : out) {
            peak = std::max(peak, std::fabs(sample));
        }
        // A moment the limiter turned the output down by more than a tenth.
        const bool limited = mixer.LimiterGain() < 0.9f;
        limitedMoments += limited && !wasLimited ? 1 : 0;
        wasLimited = limited;
    }
    EXPECT_GE(Heard(SoundEffect::PinClatter), 8u) << "the lanes were played on";
    EXPECT_GE(Heard(SoundEffect::StrikeCheer) + Heard(SoundEffect::CashChing), 8u);
    for (std::size_t i = 2; i < clatters.size(); ++i) {
        EXPECT_GE(clatters[i] - clatters[i - 2], SoundBank::kClatterSeconds - 1e-6)
            << "three clatters at once";
    }
    EXPECT_LT(peak, 1.0f) << "the mix reached full scale and would clip";
    // Filling all eight racks in one frame at the start is a pile-up, and a few chance ones
    // follow as the throws of eight lanes line up; a mix that piled up as a rule would be
    // held down every few seconds, dozens of times in this minute and a half.
    EXPECT_LE(limitedMoments, 4) << "the sounds pile up and are held down often";
}

}  // namespace
}  // namespace pinfall::test
