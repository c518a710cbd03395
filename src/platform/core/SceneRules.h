#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace pinfall {

// Scene-wide requirements that a subsystem declares about the scene it lives in ("a tag
// Finish with a child", "one main camera"). The loader runs every rule of its Catalog on a
// freshly built scene, before Start, after each component's own load-time check; a rule
// adds one line per problem and the file is refused if any rule complains. ("Exactly one
// Player" is declared on the class instead: ComponentTypeBuilder::Singleton.)
//
// A subsystem adds its rules where it registers its component classes:
//
//   catalog.Rules().Add("exit marker", SceneRules::TagWithChild("Finish"));
class SceneRules {
  public:
    // Looks at a built, unstarted scene and appends what is wrong with it.
    using Rule = std::function<void(const Scene&, std::vector<std::string>& problems)>;

    // Adds a rule under a name; adding the same name again replaces it (registration code
    // may run more than once).
    void Add(std::string name, Rule rule) {
        for (auto& [existing, r] : rules_) {
            if (existing == name) {
                r = std::move(rule);
                return;
            }
        }
        rules_.emplace_back(std::move(name), std::move(rule));
    }
    void Remove(std::string_view name) {
        std::erase_if(rules_, [&](const auto& entry) { return entry.first == name; });
    }

    // Runs every rule on `scene`.
    void Check(const Scene& scene, std::vector<std::string>& problems) const {
        for (const auto& [name, rule] : rules_) {
            rule(scene, problems);
        }
    }

    // Exactly one component of type T (a class or an interface) on a placed object that is
    // active in the hierarchy: the single object the game finds by type.
    template <class T>
    static Rule ExactlyOne(std::string what) {
        return [what = std::move(what)](const Scene& scene, std::vector<std::string>& problems) {
            std::size_t count = 0;
            for (const auto& object : scene.Objects()) {
                if (object == nullptr || !object->ActiveInHierarchy()) {
                    continue;
                }
                for (const auto& c : object->Components()) {
                    if (dynamic_cast<const T*>(c.get()) != nullptr && c->Enabled()) {
                        ++count;
                    }
                }
            }
            if (count != 1) {
                problems.push_back("the scene needs exactly one active " + what + ", found " +
                                   std::to_string(count));
            }
        };
    }

    // An active placed object with this tag that has at least one child.
    static Rule TagWithChild(std::string tag) {
        return [tag = std::move(tag)](const Scene& scene, std::vector<std::string>& problems) {
            const Object* found = scene.FindWithTag(tag);
            if (found == nullptr) {
                problems.push_back("the scene needs an active object tagged \"" + tag + "\"");
            } else if (found->GetTransform().ChildCount() == 0) {
                problems.push_back("the object tagged \"" + tag + "\" (\"" + found->Name() +
                                   "\") needs a child");
            }
        };
    }

  private:
    std::vector<std::pair<std::string, Rule>> rules_;
};

}  // namespace pinfall
