#pragma once

#include <cstddef>
#include <memory_resource>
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
// Its nodes, components, fields and their texts live in one arena of large blocks: a file
// of many objects is read back in order and freed at once, not block by small block.
// Made empty and filled in place (the arena does not move with it).
struct SceneDocument {
    using Allocator = std::pmr::polymorphic_allocator<>;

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
        using allocator_type = Allocator;
        const FieldInfo* field = nullptr;
        std::pmr::vector<Value> values;
        // Where the component block that gives the field is, kept in the arena.
        std::string_view block;

        // Where the field is in the file, for messages: the block and the field's name.
        std::string Path() const;

        explicit FieldEntry(allocator_type arena = {}) : values(arena) {}
        FieldEntry(const FieldEntry& other, allocator_type arena) : FieldEntry(arena) {
            *this = other;
        }
        FieldEntry(FieldEntry&& other, allocator_type arena) : FieldEntry(arena) {
            *this = std::move(other);
        }
        FieldEntry(const FieldEntry&) = default;
        FieldEntry(FieldEntry&&) = default;
        FieldEntry& operator=(const FieldEntry&) = default;
        FieldEntry& operator=(FieldEntry&&) = default;
    };

    // One component of a node, with the fields the file sets.
    struct ComponentEntry {
        using allocator_type = Allocator;
        const ComponentType* type = nullptr;
        std::pmr::string key;  // the key in the file ("Track", or "BoxCollider#reset")
        bool enabled = true;
        bool enabledGiven = false;
        // Past its first frame (a dump's "started": true): see Component::MarkPastFirstFrame.
        bool started = false;
        std::pmr::vector<FieldEntry> fields;
        std::string_view path;  // kept in the arena

        explicit ComponentEntry(allocator_type arena = {}) : key(arena), fields(arena) {}
        ComponentEntry(const ComponentEntry& other, allocator_type arena) : ComponentEntry(arena) {
            *this = other;
        }
        ComponentEntry(ComponentEntry&& other, allocator_type arena) : ComponentEntry(arena) {
            *this = std::move(other);
        }
        ComponentEntry(const ComponentEntry&) = default;
        ComponentEntry(ComponentEntry&&) = default;
        ComponentEntry& operator=(const ComponentEntry&) = default;
        ComponentEntry& operator=(ComponentEntry&&) = default;
    };

    // One object (or template root, or an object inside a template).
    struct Node {
        using allocator_type = Allocator;
        std::pmr::string name;
        std::pmr::string id;
        std::pmr::string tag;
        int layer = 0;
        bool active = true;
        Vec3 position;
        Quat rotation;
        Vec3 angles;  // the Euler degrees the rotation was given as (see ReadAngles)
        Vec3 scale = Vec3::One();
        int parent = -1;
        bool templateRoot = false;
        bool inTemplate = false;
        std::pmr::vector<int> children;
        std::pmr::vector<ComponentEntry> components;
        std::string_view path;  // kept in the arena

        explicit Node(allocator_type arena = {})
            : name("Object", arena), id(arena), tag(arena), children(arena), components(arena) {}
        Node(const Node& other, allocator_type arena) : Node(arena) { *this = other; }
        Node(Node&& other, allocator_type arena) : Node(arena) { *this = std::move(other); }
        Node(const Node&) = default;
        Node(Node&&) = default;
        Node& operator=(const Node&) = default;
        Node& operator=(Node&&) = default;
    };

    SceneDocument() = default;
    SceneDocument(const SceneDocument&) = delete;
    SceneDocument& operator=(const SceneDocument&) = delete;

    // Empties the document and hands its arena's blocks back.
    void Clear();
    // The arena, for entries made before they are put into the document.
    Allocator Arena() { return Allocator(&arena_); }
    // A copy of `text` in the arena, which stays where it is until Clear: texts that are
    // the same in several nodes (a template's paths in its copies) are kept once.
    std::string_view Keep(std::string_view text);

  private:
    // First, so that it goes after everything it holds.
    std::pmr::monotonic_buffer_resource arena_;

  public:
    std::vector<Material> materials;
    std::pmr::vector<Node> nodes{Arena()};
    std::vector<int> roots;          // placed top-level nodes, in file order
    std::vector<int> templateRoots;  // template roots, in file order

    // Reads `text` (named `fileName` in messages) into `out`. Every problem goes to
    // `problems` as "file: json.path: what was expected"; returns true when there were none.
    // Component classes are looked up in `catalog`.
    static bool Read(std::string_view text, std::string_view fileName, const Catalog& catalog,
                     SceneDocument& out, ProblemList& problems);
};

}  // namespace pinfall
