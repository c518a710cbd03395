#include "game/startup/BallTest.h"

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"

namespace pinfall {

const ComponentType& BallTest::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<BallTest>("BallTest")
            .Field("_offsetX", &BallTest::_offsetX, {.min = 0.0})
            .Field("_force", &BallTest::_force)
            .Validate([](const BallTest& test, std::vector<std::string>& problems) {
                if (test.GetObject().GetComponent<Rigidbody>() == nullptr) {
                    problems.push_back("BallTest on '" + test.GetObject().Name() +
                                       "': the object needs a Rigidbody to throw");
                }
            })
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
    const float sideways = GetScene().GetRandom().Range(-_offsetX, _offsetX);
    const Transform& transform = GetTransform();
    body->AddVelocityChange(transform.Forward() * _force + transform.Right() * sideways);
}

}  // namespace pinfall
