#include <set>
#include <string>
#include <vector>

#include "game/GameSetup.h"
#include "game/cafe/Barista.h"
#include "game/cafe/Cafe.h"
#include "game/customers/Customer.h"
#include "platform/core/Catalog.h"
#include "platform/core/Scene.h"

namespace pinfall {

namespace {

// The food tags of every cafe in the level, open or still locked, with the cafe that names
// each first.
std::vector<std::pair<std::string, const Object*>> FoodTags(const Scene& scene) {
    std::vector<std::pair<std::string, const Object*>> tags;
    std::set<std::string> seen;
    for (const auto& object : scene.Objects()) {
        if (object == nullptr || object->IsTemplate()) {
            continue;
        }
        const Cafe* cafe = object->GetComponent<Cafe>();
        if (cafe == nullptr) {
            continue;
        }
        for (const Ref<Transform>& food : cafe->FoodsTemplates()) {
            if (food != nullptr && !food->GetObject().Tag().empty() &&
                seen.insert(food->GetObject().Tag()).second) {
                tags.emplace_back(food->GetObject().Tag(), object.get());
            }
        }
    }
    return tags;
}

bool HasTrigger(const AnimatorController& controller, const std::string& name) {
    const std::optional<std::size_t> at = controller.FindParameter(name);
    return at && controller.parameters[*at].type == AnimatorController::ParameterType::Trigger;
}

// A served customer starts the eating clip named by the food's tag and ends it with the
// tag followed by "Done": every customer figure, placed or a template, must know both for
// every food a cafe of the level serves.
void CheckEatingTriggers(const Scene& scene, std::vector<std::string>& problems) {
    const auto tags = FoodTags(scene);
    if (tags.empty()) {
        return;
    }
    for (const auto& object : scene.Objects()) {
        if (object == nullptr || object->GetComponent<Customer>() == nullptr) {
            continue;
        }
        const Animator* anim = object->GetComponent<Animator>();
        if (anim == nullptr) {
            continue;  // the Customer's own check reports the missing animator
        }
        std::vector<std::string> unreadable;
        anim->CollectProblems(unreadable);
        if (!unreadable.empty()) {
            continue;  // and the Animator's a controller it cannot read
        }
        const AnimatorController& controller = anim->Controller();
        for (const auto& [tag, cafe] : tags) {
            for (const std::string& trigger : {tag, tag + "Done"}) {
                if (!HasTrigger(controller, trigger)) {
                    problems.push_back("Customer on '" + object->Name() +
                                       "': its animation controller " + controller.source +
                                       " needs a trigger \"" + trigger + "\" for the food \"" +
                                       tag + "\" that Cafe on '" + cafe->Name() + "' serves");
                }
            }
        }
    }
}

}  // namespace

void RegisterCafeComponents(Catalog& catalog) {
    catalog.Register(Cafe::StaticType());
    catalog.Register(Barista::StaticType());
    catalog.Rules().Add("cafe customers' eating clips", CheckEatingTriggers);
}

}  // namespace pinfall
