#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Catalog.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Material.h"
#include "platform/core/Math.h"
#include "scene/ProblemList.h"

namespace pinfall {

// A scene file read and checked against the component registry, with every reference
// resolved to an index, but nothing created yet. Template copies inside the file
// ("copy": id) are already expanded, so each node here becomes exactly one object.
struct SceneDocument {
    // Files larger than this are refused before they are parsed.
    static constexpr std::size_t kMaxBytes = 64u * 1024u * 1024u;
    // Arrays and objects may nest this deep, no deeper.
    static constexpr std::size_t kMaxNesting = 64;
    // Objects may nest this deep (children of children…), also once copies are made, so
    // that a dump of any loaded scene stays within kMaxNesting.
    static constexpr std::size_t kMaxObjectDepth = 29;
    // Objects in the file after template copies are expanded.
    static constexpr std::size_t kMaxObjects = 100000;

    // One element of a field's value. References hold indices into the document: `ref` is
    // a node (object and transform references) or a material, and `component` the index of
    // the component on that node; -1 for none (null).
    struct Value {
        FieldScalar scalar;
        int ref = -1;
        int component = -1;
    };

    // A field given in the file; fields not given keep the class's defaults.
    struct FieldEntry {
        const FieldInfo* field = nullptr;
        std::vector<Value> values;
        std::string path;
    };

    // One component of a node, with the fields the file sets.
    struct ComponentEntry {
        const ComponentType* type = nullptr;
        std::string key;  // the key in the file ("Track", or "BoxCollider#reset")
        bool enabled = true;
        bool enabledGiven = false;
        std::vector<FieldEntry> fields;
        std::string path;
    };

    // One object (or template root, or an object inside a template).
    struct Node {
        std::string name = "Object";
        std::string id;
        std::string tag;
        int layer = 0;
        bool active = true;
        Vec3 position;
        Quat rotation;
        Vec3 scale = Vec3::One();
        int parent = -1;
        bool templateRoot = false;
        bool inTemplate = false;
        std::vector<int> children;
        std::vector<ComponentEntry> components;
        std::string path;
    };

    std::vector<Material> materials;
    std::vector<Node> nodes;
    std::vector<int> roots;          // placed top-level nodes, in file order
    std::vector<int> templateRoots;  // template roots, in file order

    // Reads `text` (named `fileName` in messages) into `out`. Every problem goes to
    // `problems` as "file: json.path: what was expected"; returns true when there were none.
    // Component classes are looked up in `catalog`.
    static bool Read(std::string_view text, std::string_view fileName, const Catalog& catalog,
                     SceneDocument& out, ProblemList& problems);
};

}  // namespace pinfall
