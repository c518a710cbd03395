/*
 * Turns scene text into a live Scene in two stages: SceneDocument::Read parses the text and
 * resolves references to indices, then Build creates the materials, objects and components and
 * sets their fields. Within Build, the list `made` ties each node index to its object, and the
 * later passes find their targets through it. Objects and components exist before any field is
 * set, and the rule checks run after the fields. Problems found on the way are gathered in one
 * ProblemList, so a load can report several at once. Load hands out a scene only when there were
 * none, while LoadInto works on a scene that the caller owns.
 */
#include "scene/SceneLoader.h"

#include <exception>
#include <stdexcept>

#include "engine/core/OutsideFile.h"
#include "platform/EngineSetup.h"
#include "platform/core/Catalog.h"
#include "scene/EmbeddedAssetStore.h"
#include "scene/FolderAssetStore.h"
#include "scene/ProblemList.h"
#include "scene/ReadAngles.h"
#include "scene/RunTimeFateCheck.h"
#include "scene/SceneDocument.h"

namespace pinfall {

namespace {

// Creates the node, then its subtree, parents before children, and records each object in `made`
// under its node index. Components are added in the order of the entries and none is skipped:
// Build later takes Components()[k] as the component of entry k, so a change to this order would
// put fields on the wrong component.
void CreateNode(Scene& scene, const SceneDocument& doc, int index, Transform* parent,
                std::vector<Object*>& made, ReadAngles& angles) {
    const SceneDocument::Node& node = doc.nodes[index];
    Object& object = node.templateRoot ? scene.CreateTemplate(std::string(node.name))
                                       : scene.CreateObject(std::string(node.name), parent);
    made[index] = &object;
    object.SetTag(std::string(node.tag));
    object.SetLayer(node.layer);
    Transform& t = object.GetTransform();
    t.SetLocalPosition(node.position);
    t.SetLocalRotation(node.rotation);
    t.SetLocalScale(node.scale);
    // Zero angles are not noted. The dump then works the angles out from the rotation itself, and
    // leaves them out when they come to zero.
    if (node.angles != Vec3{}) {
        angles.Note(object, node.angles);
    }
    object.SetActive(node.active);  // before the children, which take the flag from it
    for (const auto& entry : node.components) {
        Component& c = object.AddComponent(*entry.type);
        if (!entry.enabled) {
            c.SetEnabled(false);
        }
        if (entry.started) {
            c.MarkPastFirstFrame();
        }
    }
    for (int child : node.children) {
        CreateNode(scene, doc, child, &t, made, angles);
    }
}

}  // namespace

namespace {
// Each object's own pose is bounded, but positions and scales multiply down the tree: the
// world pose of every object must stay where a level could mean it too, or the physics and
// the navigation would meet infinities.
constexpr float kMaxWorldCoordinate = 10.0f * bounds::kPosition;
// The messages below spell these limits out as 100000 and 10000, so they have to change together
// with the constants.
constexpr float kMaxWorldScale = 10.0f * bounds::kSize;

// One pass is enough only where a parent's index is lower than its children's, as the parent's
// mark must be settled first. The limits themselves are allowed: three nested objects scaled by
// 100 have world scales of 100, 10000 and 1000000, so only the third is named.
void CheckWorldPoses(const SceneDocument& doc, const std::vector<Object*>& made,
                     const std::string& file, ProblemList& problems) {
    // A NaN fails these comparisons, so it counts as out of range just as an infinity does.
    auto within = [](Vec3 v, float low, float high) {
        return v.x >= low && v.x <= high && v.y >= low && v.y <= high && v.z >= low && v.z <= high;
    };
    // Only the topmost object out of range is named: its subtree follows it out.
    std::vector<char> out(doc.nodes.size(), 0);
    for (std::size_t n = 0; n < doc.nodes.size(); ++n) {
        const int parent = doc.nodes[n].parent;
        // An object under a marked parent is marked too, without a message, which passes the mark
        // on down the tree. A node with no object gets 0.
        if (made[n] == nullptr || (parent >= 0 && out[static_cast<std::size_t>(parent)] != 0)) {
            out[n] = made[n] != nullptr ? 1 : 0;
            continue;
        }
        const Transform& t = made[n]->GetTransform();
        const Vec3 scale = t.LossyScale();
        // Position is tested first, so an object with both out of range gets one message, not two.
        if (!within(t.Position(), -kMaxWorldCoordinate, kMaxWorldCoordinate)) {
            out[n] = 1;
            problems.Add(file + ": " + std::string(doc.nodes[n].path) +
                         ": the object's world position lies beyond 100000 units of the "
                         "origin (positions and scales multiply down the tree)");
        } else if (!within(scale, -kMaxWorldScale, kMaxWorldScale)) {
            out[n] = 1;
            problems.Add(file + ": " + std::string(doc.nodes[n].path) +
                         ": the object's world scale is beyond 10000 (scales multiply down "
                         "the tree)");
        }
    }
}
}  // namespace

// The options keep only the address of `catalog`, which must outlive the loads made with them. The
// folder name moves into the callback, which can serve more than one scene.
SceneLoadOptions EngineLoadOptions(const Catalog& catalog, std::uint64_t seed,
                                   std::optional<std::string> assetsFolder) {
    SceneLoadOptions options;
    options.catalog = &catalog;
    options.seed = seed;
    options.installServices = [assetsFolder = std::move(assetsFolder)](Scene& scene) {
        InstallEngineServices(scene);
        // This tests whether a folder was given at all, not whether its name is empty.
        if (assetsFolder) {
            scene.AddService(std::make_unique<FolderAssetStore>(*assetsFolder));
        } else {
            scene.AddService(std::make_unique<EmbeddedAssetStore>());
        }
    };
    return options;
}

// Returns true when this call added no problem. On false, `fresh` keeps whatever was built up to
// then; nothing is rolled back.
bool SceneLoader::Build(Scene& fresh, const SceneDocument& doc, std::string_view fileName,
                        const Catalog& catalog, ProblemList& problems, bool checkSceneRules) {
    if (fresh.IsStarted() || !fresh.Objects().empty()) {
        throw std::logic_error("a scene file loads only into a new, empty scene");
    }
    const std::string file(fileName);
    // The list may already hold problems, so the result compares counts instead of asking whether
    // it is empty.
    const std::size_t before = problems.Total();
    catalog.InstallSceneServices(fresh);

    std::vector<const Material*> materials;
    // Kept in the document's order, so that a material reference's index picks its pointer here.
    materials.reserve(doc.materials.size());
    for (const Material& m : doc.materials) {
        materials.push_back(&fresh.AddMaterial(m));
    }
    // A node reached from neither root list stays null, and the passes below skip it.
    std::vector<Object*> made(doc.nodes.size(), nullptr);
    auto angles = std::make_unique<ReadAngles>();
    for (int root : doc.roots) {
        CreateNode(fresh, doc, root, nullptr, made, *angles);
    }
    for (int root : doc.templateRoots) {
        CreateNode(fresh, doc, root, nullptr, made, *angles);
    }
    // Handed over once both loops have filled it; `angles` is null from here on. The dump looks
    // this service up to write rotations as the file gave them.
    fresh.AddService(std::move(angles));
    CheckWorldPoses(doc, made, file, problems);

    // Fields last, so that every reference has its target.
    FieldValue value;
    for (std::size_t n = 0; n < doc.nodes.size(); ++n) {
        if (made[n] == nullptr) {
            continue;
        }
        const auto& entries = doc.nodes[n].components;
        for (std::size_t k = 0; k < entries.size(); ++k) {
            Component& component = *made[n]->Components()[k];
            for (const auto& field : entries[k].fields) {
                // One value is reused for all fields, so it is emptied first. A field given as an
                // empty list reaches its setter with no elements.
                value.clear();
                for (const auto& v : field.values) {
                    switch (field.field->kind) {
                        case FieldKind::ObjectRef:
                            value.emplace_back(v.ref >= 0 ? made[v.ref] : nullptr);
                            break;
                        case FieldKind::TransformRef:
                            value.emplace_back(v.ref >= 0 ? &made[v.ref]->GetTransform()
                                                          : static_cast<Transform*>(nullptr));
                            break;
                        case FieldKind::ComponentRef:
                            // With ref 4 and component 1 this is the second component of made[4];
                            // with ref -1 it is a null of the field's own pointer type.
                            value.emplace_back(v.ref >= 0
                                                   ? made[v.ref]->Components()[v.component].get()
                                                   : static_cast<Component*>(nullptr));
                            break;
                        case FieldKind::MaterialRef:
                            value.emplace_back(v.ref >= 0 ? materials[v.ref]
                                                          : static_cast<const Material*>(nullptr));
                            break;
                        default:
                            value.push_back(v.scalar);
                            break;
                    }
                }
                try {
                    // A setter that throws costs only its own field: the message is recorded and
                    // the loop goes on.
                    field.field->set(component, value);
                } catch (const std::exception& e) {
                    problems.Add(file + ": " + field.Path() + ": " + e.what());
                }
            }
        }
    }

    RunTimeFateCheck::Check(doc, made, file, problems);

    std::vector<std::string> lines;
    // A pass of its own, so that a component's check runs when the fields of all the others have
    // been set too.
    for (std::size_t n = 0; n < doc.nodes.size(); ++n) {
        if (made[n] == nullptr) {
            continue;
        }
        const auto& entries = doc.nodes[n].components;
        for (std::size_t k = 0; k < entries.size(); ++k) {
            lines.clear();
            try {
                entries[k].type->CheckLoaded(*made[n]->Components()[k], lines);
            } catch (const std::exception& e) {
                // Lines the check added before it threw are kept, and the exception's text follows
                // them.
                lines.push_back(e.what());
            }
            for (const std::string& line : lines) {
                problems.Add(file + ": " + std::string(entries[k].path) + ": " + line);
            }
        }
    }
    // These rules concern the scene as a whole, so their messages carry the file name but no path.
    if (checkSceneRules) {
        lines.clear();
        catalog.CheckScene(fresh, lines);
        for (const std::string& line : lines) {
            problems.Add(file + ": " + line);
        }
    }
    return problems.Total() == before;
}

SceneLoadResult SceneLoader::Load(std::string_view text, std::string_view fileName,
                                  const SceneLoadOptions& options) {
    if (options.catalog == nullptr) {
        throw std::logic_error("SceneLoadOptions::catalog is not set");
    }
    ProblemList problems(options.problemLimit);
    SceneDocument doc;
    if (!SceneDocument::Read(text, fileName, *options.catalog, doc, problems)) {
        return {nullptr, problems.Lines()};
    }
    auto scene = std::make_unique<Scene>(options.seed);
    // Runs before Build, which throws if the callback has started the scene or put objects in it.
    if (options.installServices) {
        options.installServices(*scene);
    }
    if (!Build(*scene, doc, fileName, *options.catalog, problems, options.checkSceneRules)) {
        return {nullptr, problems.Lines()};  // the half-built scene goes here, unstarted
    }
    return {std::move(scene), {}};
}

bool SceneLoader::ReadFile(const std::string& path, std::size_t maxBytes, std::string& out,
                           std::string& error) {
    // Checked through the opened descriptor: a directory, a device or a FIFO is refused
    // without blocking, and what is measured is what is read.
    return OutsideFile::Read(path, maxBytes, "a scene file", out, error);
}

// The path also serves as the file name in messages. A file that cannot be read gives one line and
// is never parsed.
SceneLoadResult SceneLoader::LoadFile(const std::string& path, const SceneLoadOptions& options) {
    std::string text;
    std::string error;
    if (!ReadFile(path, SceneDocument::kMaxBytes, text, error)) {
        return {nullptr, {error}};
    }
    return Load(text, path, options);
}

// Installs only the catalog's scene services; any others are up to the caller. `problems` is
// overwritten, not added to.
bool SceneLoader::LoadInto(Scene& fresh, std::string_view text, std::string_view fileName,
                           const Catalog& catalog, std::vector<std::string>& problems,
                           bool checkSceneRules) {
    ProblemList list;
    SceneDocument doc;
    // When reading fails, Build is not called and `fresh` stays untouched.
    bool ok = SceneDocument::Read(text, fileName, catalog, doc, list) &&
              Build(fresh, doc, fileName, catalog, list, checkSceneRules);
    problems = list.Lines();
    return ok;
}

}  // namespace pinfall
