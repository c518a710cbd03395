/*
 * Builds the rule that decides which objects a reference field may point at. The check returns the
 * reason for a refusal, worded to follow the target's name, and an empty string when the target is
 * accepted.
 */
#include "platform/ui/IndicatorRule.h"

#include <memory>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"

namespace pinfall {

FieldRules Indicator() {
    // Built once; every FieldRules returned from here shares this object.
    static const auto rule = std::make_shared<const ReferenceRule>(ReferenceRule{
        "an object other than the field's object and its ancestors, and not a canvas or a "
        "camera",
        [](const Component& owner, const Object& target) -> std::string {
            const Object& self = owner.GetObject();
            if (&target == &self) {
                return "is the field's own object";
            }
            // With A above B above C and the field on C, both A and B are refused, while a child
            // of C gets past this test.
            if (self.GetTransform().IsChildOf(target.GetTransform())) {
                return "is an ancestor of the field's object";
            }
            if (target.GetComponent<Canvas>() != nullptr) {
                return "is a canvas";
            }
            if (target.GetComponent<Camera>() != nullptr) {
                return "is a camera";
            }
            return {};
        }});
    return {.reference = rule};
}

}  // namespace pinfall
