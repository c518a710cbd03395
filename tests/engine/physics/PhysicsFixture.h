#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CylinderCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "support/TestWorld.h"

namespace pinfall::test {

// Bowling sizes in world units (metres): a lane floor whose top is y = 0, pins, balls.
inline constexpr float kPinRadius = 0.06f;
inline constexpr float kPinHeight = 0.38f;
inline constexpr float kPinMass = 1.5f;
inline constexpr float kBallRadius = 0.11f;
inline constexpr float kBallMass = 100.0f;
inline constexpr float kPinSpacing = 0.3f;

// A TestWorld with physics and helpers that build lanes, pins and balls.
class PhysicsTestWorld : public TestWorld {
  public:
    PhysicsTestWorld() : physics(AddService<PhysicsWorld>()) {}

    // A box collider without a body, `size` in full.
    BoxCollider& AddBox(const std::string& name, Vec3 position, Vec3 size, int layer = 0) {
        Object& o = scene.CreateObject(name);
        o.SetLayer(layer);
        o.GetTransform().SetPosition(position);
        auto& box = o.AddComponent<BoxCollider>();
        box.SetSize(size);
        return box;
    }
    // A lane floor 2 wide and `length` long from z = -5, top at y = 0.
    BoxCollider& AddFloor(float length = 30.0f) {
        return AddBox("floor", {0.0f, -0.1f, length * 0.5f - 5.0f}, {2.0f, 0.2f, length});
    }
    // An upright pin standing on the floor at (x, z).
    Rigidbody& AddPin(float x, float z, bool kinematic = false) {
        Object& o = scene.CreateObject("pin");
        o.GetTransform().SetPosition({x, kPinHeight * 0.5f, z});
        auto& cylinder = o.AddComponent<CylinderCollider>();
        cylinder.SetRadius(kPinRadius);
        cylinder.SetHeight(kPinHeight);
        cylinder.SetRestitution(0.4f);
        auto& body = o.AddComponent<Rigidbody>();
        body.SetMass(kPinMass);
        body.SetAngularDrag(0.3f);
        body.SetKinematic(kinematic);
        return body;
    }
    // Ten pins in the usual triangle, head pin at z = `headZ`, rows of 1, 2, 3, 4.
    std::vector<Rigidbody*> AddRack(float headZ = 0.0f, float x = 0.0f) {
        std::vector<Rigidbody*> pins;
        const float rowDepth = kPinSpacing * std::sqrt(3.0f) * 0.5f;
        for (int row = 0; row < 4; ++row) {
            for (int i = 0; i <= row; ++i) {
                float px =
                    x + (static_cast<float>(i) - 0.5f * static_cast<float>(row)) * kPinSpacing;
                pins.push_back(&AddPin(px, headZ + static_cast<float>(row) * rowDepth));
            }
        }
        return pins;
    }
    // A ball resting on the floor: a sphere collider now, its body added later, as the
    // bowler's hand does at the release.
    SphereCollider& AddBallCollider(Vec3 position) {
        Object& o = scene.CreateObject("ball");
        o.GetTransform().SetPosition(position);
        auto& sphere = o.AddComponent<SphereCollider>();
        sphere.SetRadius(kBallRadius);
        return sphere;
    }
    // Releases a ball: adds its body at run time and gives it a velocity change.
    Rigidbody& Throw(SphereCollider& ball, Vec3 velocityChange) {
        auto& body = ball.GetObject().AddComponent<Rigidbody>();
        body.SetMass(kBallMass);
        body.AddVelocityChange(velocityChange);
        return body;
    }

    PhysicsWorld& physics;
};

// How far a body's up axis leans from the vertical, in degrees.
inline float TiltDegrees(const Rigidbody& body) {
    Vec3 up = body.GetTransform().Up();
    return std::acos(Clamp(up.y, -1.0f, 1.0f)) * kRadToDeg;
}

}  // namespace pinfall::test
