/*
 * Checks how held keys and a stick tilt become one direction, and how that direction drives a
 * Pointer like a finger dragging from the middle of the screen. The first tests read Direction()
 * alone. The later ones call BeginFrame and then Apply for each frame, since press, movement and
 * release are told apart by frame. Keys outrank the stick, and a finger already on the pointer
 * outranks the keys.
 */
#include "engine/input/SteeringDrag.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace pinfall {
namespace {

using Key = SteeringDrag::Key;
// Drag length for full tilt, in pixels at the reference size of 540 x 960. Apply scales it with
// the screen.
constexpr float kFullDrag = 100.0f;

SteeringDrag Holding(std::initializer_list<Key> keys) {
    SteeringDrag steering;
    for (Key key : keys) {
        steering.SetKey(key, true);
    }
    return steering;
}

TEST(SteeringDrag, KeysGiveAUnitDirectionDiagonalsNormalisedOppositesCancelling) {
    const float diagonal = 0.70710677f;
    struct Case {
        std::initializer_list<Key> keys;
        Vec2 direction;
    };
    // Opposite keys cancel before the length is set to one, so W, S and D together give a full {1,
    // 0}. Two keys for the same way, such as A and Left, count once.
    for (const Case& c :
         {Case{{Key::D}, {1, 0}}, Case{{Key::Right}, {1, 0}}, Case{{Key::W}, {0, 1}},
          Case{{Key::Down}, {0, -1}}, Case{{Key::A, Key::Left}, {-1, 0}},
          Case{{Key::W, Key::D}, {diagonal, diagonal}},
          Case{{Key::Up, Key::A}, {-diagonal, diagonal}},
          Case{{Key::S, Key::Right}, {diagonal, -diagonal}}, Case{{Key::A, Key::D}, {0, 0}},
          Case{{Key::W, Key::S, Key::D}, {1, 0}}}) {
        const Vec2 got = Holding(c.keys).Direction();
        EXPECT_NEAR(got.x, c.direction.x, 1e-6f) << c.keys.size() << " keys";
        EXPECT_NEAR(got.y, c.direction.y, 1e-6f) << c.keys.size() << " keys";
    }
}

TEST(SteeringDrag, TheStickCountsBeyondItsDeadZoneAndFullTiltIsLengthOne) {
    struct Case {
        Vec2 tilt;
        Vec2 direction;
    };
    // The rows fit a dead zone of 0.2 with the rest stretched over 0 to 1: a tilt of 0.6 gives
    // (0.6 - 0.2) / 0.8 = 0.5. The first row has length 0.18 and falls inside the zone; the corner
    // has length 1.41 and is cut to 1.
    for (const Case& c :
         {Case{{0.15f, 0.1f}, {0, 0}},                        // resting off centre
          Case{{0.6f, 0.0f}, {0.5f, 0.0f}},                   // halfway past the dead zone
          Case{{0.0f, -1.0f}, {0.0f, -1.0f}},                 // full tilt
          Case{{1.0f, 1.0f}, {0.70710677f, 0.70710677f}}}) {  // a square gate's corner
        SteeringDrag steering;
        steering.SetStick(c.tilt);
        const Vec2 got = steering.Direction();
        EXPECT_NEAR(got.x, c.direction.x, 1e-6f) << c.tilt.x << "," << c.tilt.y;
        EXPECT_NEAR(got.y, c.direction.y, 1e-6f) << c.tilt.x << "," << c.tilt.y;
    }
    // Keys win over the stick while any is held.
    SteeringDrag both = Holding({Key::A});
    both.SetStick({0.0f, 1.0f});
    EXPECT_EQ(both.Direction(), (Vec2{-1, 0}));
}

TEST(SteeringDrag, PressesAtTheCentreThenHoldsTheDragAndLetsGoWithTheKeys) {
    SteeringDrag steering = Holding({Key::D});
    steering.SetFullDrag(kFullDrag);
    Pointer pointer;
    // 1080 x 1920 is twice the reference size: the full drag is 200 pixels there.
    pointer.BeginFrame();
    steering.Apply(pointer, 1080, 1920);
    EXPECT_TRUE(pointer.WentDown());
    EXPECT_TRUE(pointer.IsSteered());
    EXPECT_EQ(pointer.Position(), (Vec2{540, 960})) << "the press frame does not move yet";
    // Movement starts one frame after the press, so the drag is measured from a press position
    // that already stands.
    pointer.BeginFrame();
    steering.Apply(pointer, 1080, 1920);
    const Vec2 drag = pointer.Position() - pointer.PressPosition();
    EXPECT_GE(drag.x, 200.0f) << "full tilt reaches the full-speed drag, never a hair short";
    EXPECT_LT(drag.x, 204.0f);
    EXPECT_EQ(drag.y, 0.0f);
    // A half tilt drags half the way.
    steering.SetKey(Key::D, false);
    // With D released the stick decides: 0.6 maps to 0.5, and half of 200 pixels is 100. A fresh
    // press here would show as no drag at all.
    steering.SetStick({0.0f, 0.6f});
    pointer.BeginFrame();
    steering.Apply(pointer, 1080, 1920);
    EXPECT_NEAR((pointer.Position() - pointer.PressPosition()).y, 100.0f, 1e-3f);
    EXPECT_TRUE(pointer.IsHeld());
    // No key and no tilt make a zero direction, which ends the drag at the next Apply.
    steering.SetStick({});
    pointer.BeginFrame();
    steering.Apply(pointer, 1080, 1920);
    EXPECT_TRUE(pointer.CameUp());
    EXPECT_FALSE(steering.IsDragging());
}

TEST(SteeringDrag, LeavesAPointerHeldByAFingerAloneAndTakesOverWhenItLetsGo) {
    SteeringDrag steering = Holding({Key::W});
    steering.SetFullDrag(kFullDrag);
    Pointer pointer;
    pointer.BeginFrame();
    pointer.Press({10, 10});
    steering.Apply(pointer, 540, 960);
    EXPECT_FALSE(pointer.IsSteered());
    EXPECT_EQ(pointer.Position(), (Vec2{10, 10}));
    pointer.BeginFrame();
    // The finger lifts before Apply runs in the same frame, so that one frame carries both its
    // release and the new press at the centre of 540 x 960.
    pointer.Release({12, 12});
    steering.Apply(pointer, 540, 960);
    EXPECT_TRUE(pointer.CameUp());
    EXPECT_TRUE(pointer.WentDown()) << "the keys press as the finger lets go";
    EXPECT_TRUE(pointer.IsSteered());
    EXPECT_EQ(pointer.PressPosition(), (Vec2{270, 480}));
}

TEST(SteeringDrag, KeysWithoutAFullDragAreAWiringFault) {
    SteeringDrag steering = Holding({Key::W});
    Pointer pointer;
    EXPECT_THROW(steering.Apply(pointer, 540, 960), std::logic_error);
}

TEST(SteeringDrag, KeyNamesReadBack) {
    for (int i = 0; i < SteeringDrag::kKeyCount; ++i) {
        const auto key = static_cast<Key>(i);
        // KeyNamed returns whether the name is known and writes the key through its second
        // argument. The cast above relies on the Key values running from 0 without gaps.
        Key read = Key::W;
        ASSERT_TRUE(SteeringDrag::KeyNamed(SteeringDrag::KeyName(key), read));
        EXPECT_EQ(read, key);
    }
    Key unused = Key::W;
    EXPECT_FALSE(SteeringDrag::KeyNamed("q", unused));
}

}  // namespace
}  // namespace pinfall
