#include "scene/RunTimeFateCheck.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <unordered_map>
#include <utility>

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

// What a fate field's object clashes with, whichever field names it: worked out once per
// object and kind of fate, so that a thousand copies naming one large area scan it once.
struct Clashes {
    // One use (an index into UseIndex::uses) under the component that makes it.
    struct ByComponent {
        int owner = -1;
        int component = -1;
        std::size_t use = 0;
        bool operator<(const ByComponent& other) const {
            return std::pair(owner, component) < std::pair(other.owner, other.component);
        }
    };
    // Uses of the object (or of what lies under it) by fields outside it, ordered by the
    // component that uses it, so that a field's own component is one range to leave out.
    std::vector<ByComponent> uses;
    // Lasting components in the way: on the object itself, or anywhere under it when it is
    // destroyed (node and component index).
    std::vector<std::pair<int, std::size_t>> lasting;
};

// 0: only moved; 1: hidden (and maybe moved); 2: destroyed.
int KindOf(RunTimeFate fate) {
    if (HasFate(fate, RunTimeFate::Destroyed)) {
        return 2;
    }
    return HasFate(fate, RunTimeFate::Hidden) ? 1 : 0;
}

Clashes FindClashes(const SceneDocument& doc, const UseIndex& index, int target, int kind) {
    Clashes out;
    const bool wholeSubtree = kind > 0;
    std::vector<int> pending(1, target);
    while (!pending.empty()) {
        const int n = pending.back();
        pending.pop_back();
        const SceneDocument::Node& node = doc.nodes[static_cast<std::size_t>(n)];
        if (wholeSubtree) {
            pending.insert(pending.end(), node.children.begin(), node.children.end());
        }
        // Hiding an area may hide a till or a spawner waiting in it; destroying never may.
        if (n == target || kind == 2) {
            for (std::size_t k = 0; k < node.components.size(); ++k) {
                if (node.components[k].type->lasting) {
                    out.lasting.emplace_back(n, k);
                }
            }
        }
        const std::size_t end = index.first[static_cast<std::size_t>(n) + 1];
        for (std::size_t u = index.first[static_cast<std::size_t>(n)]; u < end; ++u) {
            const Use& other = index.uses[u];
            // What lies inside the subtree goes (or hides) along with it.
            if (wholeSubtree && Within(doc, other.owner, target)) {
                continue;
            }
            // Areas inside a hidden area open one after another (the cafe, then the hiring
            // point in it): a hide under a hide keeps both flags.
            const RunTimeFate otherFate = other.field->field->fate;
            if (kind == 1 && n != target && HasFate(otherFate, RunTimeFate::Hidden) &&
                !HasFate(otherFate, RunTimeFate::Destroyed)) {
                continue;
            }
            out.uses.push_back({other.owner, other.component, u});
        }
    }
    std::sort(out.uses.begin(), out.uses.end());
    return out;
}

// " (and 3 more)" after the first of `count` clashes.
std::string More(std::size_t count, const char* what) {
    return count > 1 ? " (and " + std::to_string(count - 1) + " more " + what + ")" : "";
}

}  // namespace

void RunTimeFateCheck::Check(const SceneDocument& doc, const std::vector<Object*>& made,
                             const std::string& file, ProblemList& problems) {
    const UseIndex index(doc);
    std::unordered_map<std::size_t, Clashes> clashesOf;  // by node * 3 + kind
    for (const Use& use : index.uses) {
        const RunTimeFate fate = use.field->field->fate;
        if (fate == RunTimeFate::None || made[static_cast<std::size_t>(use.target)] == nullptr) {
            continue;
        }
        const SceneDocument::Node& target = doc.nodes[static_cast<std::size_t>(use.target)];
        const std::string where = file + ": " + use.field->Path() + ": the game " + Verb(fate) +
                                  " '" + std::string(target.name) + "' at run time, ";
        const int kind = KindOf(fate);

        // A template's field may name its own template's objects: each copy then names its
        // own. Anything else under "templates" is what the game copies, and must stay whole.
        const bool ownerInTemplate = doc.nodes[static_cast<std::size_t>(use.owner)].inTemplate;
        if (target.inTemplate &&
            !(ownerInTemplate && RootOf(doc, use.owner) == RootOf(doc, use.target))) {
            problems.Add(where + "but it is a stored template or part of one, which the game " +
                         "copies; it must be a placed object");
            continue;
        }
        if (kind > 0 && Within(doc, use.owner, use.target)) {
            problems.Add(where + "and it holds the field's own object, which would go with it");
            continue;
        }

        const std::size_t key =
            static_cast<std::size_t>(use.target) * 3 + static_cast<std::size_t>(kind);
        auto found = clashesOf.find(key);
        if (found == clashesOf.end()) {
            found = clashesOf.emplace(key, FindClashes(doc, index, use.target, kind)).first;
        }
        const Clashes& clashes = found->second;
        auto what = [&](int node) {
            return node == use.target
                       ? std::string("it")
                       : "'" + std::string(doc.nodes[static_cast<std::size_t>(node)].name) +
                             "' under it";
        };
        if (!clashes.lasting.empty()) {
            const auto [node, k] = clashes.lasting.front();
            const auto& component = doc.nodes[static_cast<std::size_t>(node)].components[k];
            problems.Add(where + "but the game keeps " + what(node) +
                         " for the whole run: " + std::string(component.path) + " is a " +
                         component.type->name + More(clashes.lasting.size(), "such components"));
        }
        // The field's own component knows what it does with its own objects.
        const auto own = std::equal_range(clashes.uses.begin(), clashes.uses.end(),
                                          Clashes::ByComponent{use.owner, use.component, 0});
        const auto others =
            clashes.uses.size() - static_cast<std::size_t>(std::distance(own.first, own.second));
        if (others > 0) {
            const Clashes::ByComponent& first =
                own.first == clashes.uses.begin() ? *own.second : clashes.uses.front();
            const Use& other = index.uses[first.use];
            problems.Add(where + "but " + other.field->Path() + " uses " + what(other.target) +
                         More(others, "fields"));
        }
    }
}

}  // namespace pinfall
