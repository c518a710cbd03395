/*
 * Registers the helper types with the catalog and adds one scene rule for each concrete kind. A
 * rule walks the scene's objects once, noting a helper of its kind and counting the sources it
 * could collect from, and reports a problem if the two do not fit.
 */
#include <string>
#include <vector>

#include "game/GameSetup.h"
#include "game/helpers/BallHelper.h"
#include "game/helpers/BoxHelper.h"
#include "game/helpers/Helper.h"
#include "game/items/BallContainer.h"
#include "game/items/BoxContainer.h"
#include "platform/core/Catalog.h"
#include "platform/core/Scene.h"

namespace pinfall {

namespace {

// Each kind of helper collects from the scene's one source of its kind: placed in the scene,
// though it may wait in an area that opens later (the cafe's box shelf does).
template <class HelperKind, class SourceKind>
SceneRules::Rule OneSourceFor(std::string helperName, std::string sourceName) {
    // The names are moved into the closure because the rule is run after this function has
    // returned.
    return [helperName = std::move(helperName), sourceName = std::move(sourceName)](
               const Scene& scene, std::vector<std::string>& problems) {
        const Object* helper = nullptr;
        int sources = 0;
        for (const auto& object : scene.Objects()) {
            if (object == nullptr) {
                continue;
            }
            // Only the first helper is kept, to be named in the message. A template counts here,
            // since its copies will need the source too, whereas a template source is not counted
            // below.
            if (helper == nullptr && object->GetComponent<HelperKind>() != nullptr) {
                helper = object.get();
            }
            if (!object->IsTemplate() && object->GetComponent<SourceKind>() != nullptr) {
                ++sources;
            }
        }
        // A scene without this kind of helper passes with any number of sources. The helpers find
        // theirs with FindFirst, so a second one would leave it open which shelf they use.
        if (helper != nullptr && sources != 1) {
            problems.push_back(helperName + " on '" + helper->Name() + "': needs exactly one " +
                               sourceName + " in the scene, the source it collects from; found " +
                               std::to_string(sources));
        }
    };
}

}  // namespace

void RegisterHelperComponents(Catalog& catalog) {
    catalog.Register(Helper::StaticType());
    catalog.Register(BallHelper::StaticType());
    catalog.Register(BoxHelper::StaticType());
    catalog.Rules().Add("ball helpers' shelf",
                        OneSourceFor<BallHelper, BallContainer>("BallHelper", "BallContainer"));
    catalog.Rules().Add("box helpers' shelf",
                        OneSourceFor<BoxHelper, BoxContainer>("BoxHelper", "BoxContainer"));
}

}  // namespace pinfall
