/*
 * On a frame where the pointer goes down, pushes the sibling Rigidbody along the object's own
 * forward axis with a random sideways part.
 */
#include "game/startup/BallTest.h"

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"

namespace pinfall {

const ComponentType& BallTest::StaticType() {
    // SizeRange keeps loaded _offsetX values at zero or above, so the random interval stays
    // ordered; _force may be negative, which reverses the throw.
    static const ComponentType type = ComponentTypeBuilder<BallTest>("BallTest")
                                          .PINFALL_FIELD(_offsetX, SizeRange())
                                          .PINFALL_FIELD(_force, VelocityRange())
                                          .Needs<Rigidbody>()
                                          .Build();
    return type;
}

void BallTest::OnFrame() {
    if (!GetScene().GetPointer().WentDown()) {
        return;
    }
    auto* body = GetObject().GetComponent<Rigidbody>();
    if (body == nullptr) {
        return;
    }
    // Drawn anew per tap: with the defaults, sideways falls between -1 and 1 while forward stays
    // 5.
    const float sideways = GetScene().GetRandom().Range(-_offsetX, _offsetX);
    const Transform& transform = GetTransform();
    body->AddVelocityChange(transform.Forward() * _force + transform.Right() * sideways);
}

}  // namespace pinfall
