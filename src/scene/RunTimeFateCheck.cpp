#include "scene/RunTimeFateCheck.h"

#include <cstddef>

#include "platform/core/ComponentType.h"
#include "scene/ProblemList.h"
#include "scene/SceneDocument.h"

namespace pinfall {

namespace {

// One reference the file gives: which node it names, and which field of which component
// names it.
struct Use {
    int target = -1;
    int owner = -1;
    int component = -1;
    const SceneDocument::FieldEntry* field = nullptr;
};

bool IsReference(FieldKind kind) {
    return kind == FieldKind::ObjectRef || kind == FieldKind::TransformRef ||
           kind == FieldKind::ComponentRef;
}

// Whether `node` is `ancestor` or lies under it.
bool Within(const SceneDocument& doc, int node, int ancestor) {
    for (int n = node; n >= 0; n = doc.nodes[static_cast<std::size_t>(n)].parent) {
        if (n == ancestor) {
            return true;
        }
    }
    return false;
}

int RootOf(const SceneDocument& doc, int node) {
    while (doc.nodes[static_cast<std::size_t>(node)].parent >= 0) {
        node = doc.nodes[static_cast<std::size_t>(node)].parent;
    }
    return node;
}

// "destroys", "hides" or "moves", the strongest of the field's fates.
const char* Verb(RunTimeFate fate) {
    if (HasFate(fate, RunTimeFate::Destroyed)) {
        return "destroys";
    }
    if (HasFate(fate, RunTimeFate::Hidden)) {
        return "hides";
    }
    return "moves to another parent";
}

// Every reference of the file, grouped by the node it names (uses of node n are
// uses[first[n]] up to uses[first[n + 1]]).
struct UseIndex {
    std::vector<Use> uses;
    std::vector<std::size_t> first;

    explicit UseIndex(const SceneDocument& doc) {
        const std::size_t nodes = doc.nodes.size();
        first.assign(nodes + 1, 0);
        auto each = [&](auto&& visit) {
            for (std::size_t n = 0; n < nodes; ++n) {
                const auto& components = doc.nodes[n].components;
                for (std::size_t k = 0; k < components.size(); ++k) {
                    for (const auto& field : components[k].fields) {
                        if (!IsReference(field.field->kind)) {
                            continue;
                        }
                        for (const auto& value : field.values) {
                            if (value.ref >= 0) {
                                visit(Use{value.ref, static_cast<int>(n), static_cast<int>(k),
                                          &field});
                            }
                        }
                    }
                }
            }
        };
        each([&](const Use& use) { ++first[static_cast<std::size_t>(use.target) + 1]; });
        for (std::size_t n = 0; n < nodes; ++n) {
            first[n + 1] += first[n];
        }
        uses.resize(first[nodes]);
        std::vector<std::size_t> next(first.begin(), first.end() - 1);
        each([&](const Use& use) { uses[next[static_cast<std::size_t>(use.target)]++] = use; });
    }
};

}  // namespace

void RunTimeFateCheck::Check(const SceneDocument& doc, const std::vector<Object*>& made,
                             const std::string& file, ProblemList& problems) {
    const UseIndex index(doc);
    std::vector<int> scope;  // the target and, when destroyed or hidden, all under it
    std::vector<int> pending;
    for (const Use& use : index.uses) {
        const RunTimeFate fate = use.field->field->fate;
        if (fate == RunTimeFate::None || made[static_cast<std::size_t>(use.target)] == nullptr) {
            continue;
        }
        const SceneDocument::Node& target = doc.nodes[static_cast<std::size_t>(use.target)];
        const std::string where = file + ": " + use.field->Path() + ": the game " + Verb(fate) +
                                  " '" + std::string(target.name) + "' at run time, ";
        const bool wholeSubtree =
            HasFate(fate, RunTimeFate::Destroyed) || HasFate(fate, RunTimeFate::Hidden);

        // A template's field may name its own template's objects: each copy then names its
        // own. Anything else under "templates" is what the game copies, and must stay whole.
        const bool ownerInTemplate = doc.nodes[static_cast<std::size_t>(use.owner)].inTemplate;
        if (target.inTemplate &&
            !(ownerInTemplate && RootOf(doc, use.owner) == RootOf(doc, use.target))) {
            problems.Add(where + "but it is a stored template or part of one, which the game " +
                         "copies; it must be a placed object");
            continue;
        }
        if (wholeSubtree && Within(doc, use.owner, use.target)) {
            problems.Add(where + "and it holds the field's own object, which would go with it");
            continue;
        }

        scope.clear();
        pending.assign(1, use.target);
        while (!pending.empty()) {
            const int n = pending.back();
            pending.pop_back();
            scope.push_back(n);
            if (wholeSubtree) {
                const auto& children = doc.nodes[static_cast<std::size_t>(n)].children;
                pending.insert(pending.end(), children.begin(), children.end());
            }
        }
        for (const int n : scope) {
            const SceneDocument::Node& node = doc.nodes[static_cast<std::size_t>(n)];
            const std::string what =
                n == use.target ? std::string("it") : "'" + std::string(node.name) + "' under it";
            // Hiding an area may hide a till or a spawner waiting in it; destroying never may.
            if (n == use.target || HasFate(fate, RunTimeFate::Destroyed)) {
                for (const auto& component : node.components) {
                    if (component.type->lasting) {
                        problems.Add(where + "but the game keeps " + what + " for the whole run: " +
                                     std::string(component.path) + " is a " + component.type->name);
                    }
                }
            }
            const std::size_t begin = index.first[static_cast<std::size_t>(n)];
            const std::size_t end = index.first[static_cast<std::size_t>(n) + 1];
            for (std::size_t u = begin; u < end; ++u) {
                const Use& other = index.uses[u];
                const bool sameComponent =
                    other.owner == use.owner && other.component == use.component;
                // What lies inside the subtree goes (or hides) along with it.
                if (sameComponent || (wholeSubtree && Within(doc, other.owner, use.target))) {
                    continue;
                }
                // Areas inside a hidden area open one after another (the cafe, then the
                // hiring point in it): a hide under a hide keeps both flags.
                const RunTimeFate otherFate = other.field->field->fate;
                if (n != use.target && !HasFate(fate, RunTimeFate::Destroyed) &&
                    HasFate(otherFate, RunTimeFate::Hidden) &&
                    !HasFate(otherFate, RunTimeFate::Destroyed)) {
                    continue;
                }
                problems.Add(where + "but " + other.field->Path() + " uses " + what);
            }
        }
    }
}

}  // namespace pinfall
