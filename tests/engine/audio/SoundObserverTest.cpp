#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/RecordingAudioService.h"
#include "engine/audio/SoundObserver.h"
#include "game/helpers/HelpersScene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CylinderCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/MeshRenderer.h"
#include "support/EngineTestWorld.h"
#include "support/GameTestScene.h"
#include "support/ShippedSounds.h"

namespace pinfall::test {
namespace {

// The carrying scene with the real player and cash display, heard through the recorder.
class GameSoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world.loaded) << world.Problems();
        world.Start();
        observer = std::make_unique<SoundObserver>(world.scene, audio, ShippedSounds());
        Frames(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.Step();
            observer->Observe();
        }
    }
    void StandAt(const std::string& name) {
        world.PlayerTransform().SetPosition(world.Named(name).GetTransform().Position());
    }
    Player& player() { return world.ThePlayer(); }

    GameTestScene world;
    RecordingAudioService audio;
    std::unique_ptr<SoundObserver> observer;
};

TEST_F(GameSoundTest, EveryItemTakenAtAShelfPopsOnce) {
    // The player carries 2 items to begin with, as the muted test below shows, so two raises make
    // the limit 4.
    player().IncreaseItemLimit();
    player().IncreaseItemLimit();
    StandAt("Ball Shelf");
    Frames(240);
    const std::size_t balls = player().CarriedCount();
    ASSERT_GE(balls, 3u);
    StandAt("Box Shelf");
    Frames(240);
    ASSERT_EQ(player().CarriedCount(), 4u);
    EXPECT_EQ(audio.Count(SoundEffect::PickUp), 4u);
    // The items keep flying into the column and settle there: no more pops.
    Frames(120);
    EXPECT_EQ(audio.Count(SoundEffect::PickUp), 4u);
    EXPECT_EQ(audio.History().size(), 4u) << "nothing else sounded";
    // Giving one to the bin and taking again pops again.
    ASSERT_NE(player().GetItem(), nullptr);
    Frames(60);
    EXPECT_EQ(audio.Count(SoundEffect::PickUp), 5u);
}

TEST_F(GameSoundTest, NothingPlaysWhileMutedOrPausedAndSoundComesBackAfter) {
    audio.SetMuted(true);
    StandAt("Ball Shelf");
    Frames(120);
    ASSERT_EQ(player().CarriedCount(), 2u);
    player().AddCash(10.0f);
    Frames(2);
    EXPECT_TRUE(audio.History().empty());
    EXPECT_EQ(audio.Dropped(), 3u);  // two pops and a ching, all dropped

    // Money coming in chings once a gap, heard or not.
    const int gapFrames =
        static_cast<int>(ShippedSounds().For(GameEventKind::MoneyIn)->gapSeconds * 60.0f) + 1;
    audio.SetMuted(false);
    audio.SetPaused(true);
    Frames(gapFrames);
    player().AddCash(10.0f);
    Frames(2);
    EXPECT_TRUE(audio.History().empty());

    audio.SetPaused(false);
    Frames(gapFrames);
    player().AddCash(10.0f);
    Frames(2);
    ASSERT_EQ(audio.History().size(), 1u);
    EXPECT_EQ(audio.History()[0].effect, SoundEffect::CashChing);
}

// Money coming in chings, once a gap however many payments come in it; spending is silent.
TEST_F(GameSoundTest, ARiseOfTheWalletChingsOnceAGapAndSpendingIsSilent) {
    const float gap = ShippedSounds().For(GameEventKind::MoneyIn)->gapSeconds;
    ASSERT_GT(gap, 1.0f);
    // Five piles collected, one a frame apart, as a cashier hands them over: one ching.
    for (int pile = 0; pile < 5; ++pile) {
        player().AddCash(10.0f);
        Frames(1);
    }
    EXPECT_EQ(audio.Count(SoundEffect::CashChing), 1u);
    // A paid zone takes money a step at a time: no ching, whatever the gap.
    const int ticks = static_cast<int>(gap * 10.0f) + 1;
    for (int tick = 0; tick < ticks; ++tick) {
        ASSERT_TRUE(player().UseCash(0.5f));
        Frames(6);
    }
    EXPECT_EQ(audio.Count(SoundEffect::CashChing), 1u);
    // The gap has passed: the next payment chings again.
    player().AddCash(0.5f);
    Frames(1);
    EXPECT_EQ(audio.Count(SoundEffect::CashChing), 2u);
}

TEST(GameSoundStartTest, TheFirstFillOfTheCashDisplayIsNotMoneyIn) {
    // The player starts with money: the first frame writes it over the scene's placeholder.
    std::string scene = ReadFixture("game/carry_scene.json");
    const std::string from = R"("_helpArrow": "helpArrow"})";
    ASSERT_NE(scene.find(from), std::string::npos);
    scene.replace(scene.find(from), from.size(), R"("_helpArrow": "helpArrow", "_cash": 50})");
    GameTestScene world(scene);
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.Start();
    RecordingAudioService audio;
    SoundObserver observer(world.scene, audio, ShippedSounds());
    for (int i = 0; i < 30; ++i) {
        world.Step();
        observer.Observe();
    }
    EXPECT_EQ(world.ThePlayer().Cash(), 50.0f);
    EXPECT_TRUE(audio.History().empty());
}

// A hand-built world with the engine only: pins and look-alikes of them.
class EngineSoundTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NE(world.scene.FindService<PhysicsWorld>(), nullptr); }
    void Begin() {
        world.Start();
        observer = std::make_unique<SoundObserver>(world.scene, audio, SoundMap{});
        Frames(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.Step();
            observer->Observe();
        }
    }
    Object& Make(const std::string& name, Transform* parent = nullptr) {
        return world.scene.CreateObject(name, parent);
    }

    EngineTestWorld world;
    RecordingAudioService audio;
    std::unique_ptr<SoundObserver> observer;
};

// Announcements made by hand, heard through a map given as data: each mapped kind plays its
// effect at its volume, a centred one in the middle, an unlisted one nothing, and once the
// observer is gone nothing plays at all.
TEST_F(EngineSoundTest, EachAnnouncementPlaysWhatTheMapSaysAndNothingElse) {
    SoundMap map;
    std::string error;
    ASSERT_TRUE(
        SoundMap::Parse("strike strike-cheer 0.5 placed\n"
                        "money-in cash-ching 0.25 centre\n",
                        "test map", map, error))
        << error;
    world.Start();
    auto heard = std::make_unique<SoundObserver>(world.scene, audio, map);
    GameEvents& events = world.scene.Events();
    events.Announce(GameEventKind::Strike, {3.0f, 0.0f, 0.0f}, 10.0f);
    events.Announce(GameEventKind::MoneyIn, {3.0f, 0.0f, 0.0f}, 5.0f);
    events.Announce(GameEventKind::DoorSwung, {});
    ASSERT_EQ(audio.History().size(), 2u);
    EXPECT_EQ(audio.History()[0].effect, SoundEffect::StrikeCheer);
    EXPECT_FLOAT_EQ(audio.History()[0].volume, 0.5f);
    EXPECT_EQ(audio.History()[1].effect, SoundEffect::CashChing);
    EXPECT_FLOAT_EQ(audio.History()[1].volume, 0.25f);
    EXPECT_EQ(audio.History()[1].pan, 0.0f);
    heard.reset();
    EXPECT_FALSE(events.HasListeners());
    events.Announce(GameEventKind::Strike, {});
    EXPECT_EQ(audio.History().size(), 2u);
}

// A kind with a gap sounds again from one place only once the gap has passed; from another
// place, or of another kind, at once. Places a few units apart (a door's leaves) are one.
TEST_F(EngineSoundTest, AGapSilencesTheSameKindFromTheSamePlaceUntilItHasPassed) {
    SoundMap map;
    std::string error;
    ASSERT_TRUE(
        SoundMap::Parse("door-swung door-swing 0.5 placed 2\n"
                        "strike strike-cheer 1 placed\n",
                        "test map", map, error))
        << error;
    world.Start();
    SoundObserver heard(world.scene, audio, map);
    GameEvents& events = world.scene.Events();
    const Vec3 leftLeaf{4.1f, 0.0f, -6.1f};
    const Vec3 rightLeaf{7.9f, 0.0f, -6.1f};
    const Vec3 otherDoor{12.5f, 0.0f, 9.0f};
    events.Announce(GameEventKind::DoorSwung, leftLeaf);
    events.Announce(GameEventKind::DoorSwung, rightLeaf);  // the same door
    events.Announce(GameEventKind::DoorSwung, otherDoor);
    events.Announce(GameEventKind::Strike, leftLeaf);
    events.Announce(GameEventKind::Strike, leftLeaf);  // no gap: both sound
    EXPECT_EQ(audio.Count(SoundEffect::DoorSwing), 2u);
    EXPECT_EQ(audio.Count(SoundEffect::StrikeCheer), 2u);
    world.Step(60);  // a second: still within the gap
    events.Announce(GameEventKind::DoorSwung, rightLeaf);
    EXPECT_EQ(audio.Count(SoundEffect::DoorSwing), 2u);
    world.Step(61);  // just past two seconds after the first creak
    events.Announce(GameEventKind::DoorSwung, rightLeaf);
    events.Announce(GameEventKind::DoorSwung, leftLeaf);
    EXPECT_EQ(audio.Count(SoundEffect::DoorSwing), 3u);
    // More places than it keeps: the oldest is forgotten, and the newest still held.
    for (int i = 0; i < SoundObserver::kGapPlaces + 1; ++i) {
        events.Announce(GameEventKind::DoorSwung, {100.0f + 10.0f * static_cast<float>(i), 0, 0});
    }
    EXPECT_EQ(audio.Count(SoundEffect::DoorSwing), 3u + SoundObserver::kGapPlaces + 1);
    events.Announce(GameEventKind::DoorSwung, {100.0f + 10.0f * SoundObserver::kGapPlaces, 0, 0});
    EXPECT_EQ(audio.Count(SoundEffect::DoorSwing), 3u + SoundObserver::kGapPlaces + 1);
}

// A centred sound comes from no place: its gap holds wherever its events happen, so money
// coming in at the racks and at the till, far apart, still chings once a gap.
TEST_F(EngineSoundTest, ACentredSoundsGapHoldsWhereverItsEventsHappen) {
    SoundMap map;
    std::string error;
    ASSERT_TRUE(SoundMap::Parse("money-in cash-ching 0.5 centre 2\n", "test map", map, error))
        << error;
    world.Start();
    SoundObserver heard(world.scene, audio, map);
    GameEvents& events = world.scene.Events();
    events.Announce(GameEventKind::MoneyIn, {0.0f, 0.0f, 5.0f}, 5.0f);
    events.Announce(GameEventKind::MoneyIn, {20.0f, 0.0f, -4.0f}, 10.0f);
    world.Step(60);
    events.Announce(GameEventKind::MoneyIn, {40.0f, 0.0f, 30.0f}, 5.0f);
    EXPECT_EQ(audio.Count(SoundEffect::CashChing), 1u);
    world.Step(61);
    events.Announce(GameEventKind::MoneyIn, {20.0f, 0.0f, -4.0f}, 5.0f);
    EXPECT_EQ(audio.Count(SoundEffect::CashChing), 2u);
}

// The helpers scene: a real ball helper fills its hands at the shelf and racks the balls on
// a lane that needs them, while the player stands far off.
TEST(HelperSoundTest, EachBallAHelperTakesPopsSofterThanThePlayerAndEachBallItRacksClunks) {
    HelpersScene world;
    ASSERT_TRUE(world.loaded) << world.Problems();
    world.Start();
    RecordingAudioService audio;
    SoundObserver observer(world.scene, audio, ShippedSounds());
    auto until = [&](auto done, int maxFrames) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            world.Step();
            observer.Observe();
        }
        return done();
    };
    ASSERT_TRUE(until([&] { return world.TheHelper().CarriedCount() == 2; }, 60 * 20));
    EXPECT_EQ(audio.Count(SoundEffect::PickUp), 2u);
    for (const auto& played : audio.History()) {
        EXPECT_LT(played.volume, 0.5f);
    }
    auto racked = [&] {
        return world.Lane(1).BallCount() + world.Lane(2).BallCount() + world.Lane(3).BallCount();
    };
    ASSERT_TRUE(until([&] { return racked() == 2; }, 60 * 30));
    for (int i = 0; i < 60; ++i) {
        world.Step();
        observer.Observe();
    }
    EXPECT_EQ(audio.Count(SoundEffect::RackClunk), 2u);
}

// Pins as the lanes will set them up: bodies whose visual is the bowling pin shape.
class PinSoundTest : public EngineSoundTest {
  protected:
    static constexpr float kPinRadius = 0.06f;
    static constexpr float kPinHeight = 0.38f;
    static constexpr float kBallRadius = 0.11f;

    void AddLane(float x, MeshRenderer::Shape shape = MeshRenderer::Shape::Pin) {
        Object& floor = Make("Floor");
        // The box is 0.2 thick and centred at -0.1, which puts its top at height 0, where pins and
        // ball stand. Along z it runs from -5 to 25, so the ball at -4 starts on it.
        floor.GetTransform().SetPosition({x, -0.1f, 10.0f});
        floor.AddComponent<BoxCollider>().SetSize({2.0f, 0.2f, 30.0f});
        // The height of a triangle with sides of 0.3, about 0.26, so that neighbouring pins are
        // 0.3 apart within a row and between rows.
        const float rowDepth = 0.3f * std::sqrt(3.0f) * 0.5f;
        for (int row = 0; row < 4; ++row) {
            for (int i = 0; i <= row; ++i) {
                Object& pin = Make("Pin");
                // Centres each row on x: row 0 is the head pin alone, and row 3 has pins at -0.45,
                // -0.15, 0.15 and 0.45 from the middle, ten in all. Half the height lifts each pin
                // so that its base touches the floor.
                pin.GetTransform().SetPosition(
                    {x + (static_cast<float>(i) - 0.5f * static_cast<float>(row)) * 0.3f,
                     kPinHeight * 0.5f, static_cast<float>(row) * rowDepth});
                auto& visual = pin.AddComponent<MeshRenderer>();
                // Changes only the look. Collider and mass are the same for every shape, so a test
                // can vary what the observer sees without varying the physics.
                visual.SetShape(shape);
                visual.SetSize({2 * kPinRadius, kPinHeight, 2 * kPinRadius});
                auto& cylinder = pin.AddComponent<CylinderCollider>();
                cylinder.SetRadius(kPinRadius);
                cylinder.SetHeight(kPinHeight);
                pin.AddComponent<Rigidbody>().SetMass(1.5f);
            }
        }
        Object& ball = Make("Ball");
        ball.GetTransform().SetPosition({x, kBallRadius, -4.0f});
        ball.AddComponent<SphereCollider>().SetRadius(kBallRadius);
        balls.push_back(&ball);
    }
    void ThrowAll() {
        for (Object* ball : balls) {
            // The body is added only now; until then the ball is a bare collider and stays where
            // it was put. Calling this twice would add a second body to each ball.
            auto& body = ball->AddComponent<Rigidbody>();
            body.SetMass(100.0f);
            body.AddVelocityChange({0.0f, 0.0f, 19.0f});
        }
    }
    // Borrowed pointers: the scene owns the balls, so they must not be destroyed before ThrowAll
    // has run.
    std::vector<Object*> balls;
};

TEST_F(PinSoundTest, BodiesThatAreNotPinsMakeNoClatter) {
    AddLane(0.0f, MeshRenderer::Shape::Cylinder);
    Begin();
    // Lets the bodies settle on the floor before the throw. The ball then has about 3.8 units to
    // cover at a speed of 19, a fifth of a second, well within the 120 frames that follow.
    Frames(30);
    ThrowAll();
    Frames(120);
    EXPECT_EQ(audio.Count(SoundEffect::PinClatter), 0u);
}

}  // namespace
}  // namespace pinfall::test
