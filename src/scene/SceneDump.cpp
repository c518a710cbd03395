#include "scene/SceneDump.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/TextEcho.h"
#include "platform/core/ComponentType.h"
#include "scene/ReadAngles.h"
#include "scene/SceneDocument.h"

namespace pinfall {

namespace {

using Json = nlohmann::ordered_json;

// A float as the shortest decimal that reads back to it, so 0.3f dumps as 0.3. Only finite
// values come here: JSON has no number for the others.
Json Number(float v) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    if (ec != std::errc()) {
        return static_cast<double>(v);
    }
    *end = '\0';
    return std::strtod(buffer, nullptr);
}

Json Vector(Vec3 v) {
    return Json::array({Number(v.x), Number(v.y), Number(v.z)});
}

// Euler angles to a ten-thousandth of a degree: the float noise of a quaternion's round
// trip stays out of the file. An object whose rotation is still the one its scene file gave
// is written with the file's own angles (ReadAngles), so a dump of a reloaded dump reads the
// same.
float TidyAngle(float v) {
    float r = std::round(v * 1e4f) / 1e4f;
    // Plus zero turns a negative zero, which a reloaded rotation may give, into zero.
    return r >= 360.0f ? 0.0f : r + 0.0f;
}

Json Angles(Quat q) {
    Vec3 e = q.Euler();
    return Vector({TidyAngle(e.x), TidyAngle(e.y), TidyAngle(e.z)});
}

// A file's own angles as the dump writes angles: each from 0 up to 360 degrees.
Json GivenAngles(Vec3 given) {
    auto wrap = [](float v) {
        while (v < 0.0f) {
            v += 360.0f;
        }
        while (v >= 360.0f) {
            v -= 360.0f;
        }
        return TidyAngle(v);
    };
    return Vector({wrap(given.x), wrap(given.y), wrap(given.z)});
}

// A list of objects (scene objects, materials): the dump puts each on its own line.
bool IsObjectList(const Json& j) {
    return j.is_array() && !j.empty() && j.front().is_object();
}

// The file's layout: compact, so that the dump of any scene the loader accepts stays within
// the loader's size limit, with each object on its own line, indented by its depth, so that
// people and line-based tools can still read it.
void Lay(const Json& j, int depth, std::string& out) {
    if (j.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!first) {
                out += ',';
            }
            first = false;
            out += Json(it.key()).dump(-1, ' ', false, Json::error_handler_t::replace);
            out += ':';
            Lay(it.value(), depth, out);
        }
        out += '}';
    } else if (IsObjectList(j)) {
        out += '[';
        for (std::size_t i = 0; i < j.size(); ++i) {
            out += i == 0 ? "\n" : ",\n";
            out.append(static_cast<std::size_t>(depth + 1), ' ');
            Lay(j[i], depth + 1, out);
        }
        out += ']';
    } else {
        out += j.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

std::string Layout(const Json& root) {
    std::string out;
    Lay(root, 0, out);
    out += '\n';
    return out;
}

class Writer {
  public:
    explicit Writer(const Scene& scene)
        : scene_(scene), readAngles_(scene.FindService<ReadAngles>()) {}
    // The scene as text; false with `error` set when a value has no form in the file.
    bool Write(std::string& text, std::string& error);

  private:
    // The first value found that JSON cannot hold (NaN or infinite), as "where: what".
    void CheckFinite(std::initializer_list<float> values, const std::string& what);

    void NoteReferences();
    // Ids number the objects in the file's order, so that a dump of a reloaded dump names
    // them alike (creation numbers start again in a loaded scene).
    std::string IdOf(const Object& object) const {
        auto it = order_.find(&object);
        return "o" + std::to_string(it != order_.end() ? it->second : object.Sequence());
    }
    void NumberInFileOrder(const pinfall::Object& object);
    Json Object(const pinfall::Object& object);
    Json Scalar(const FieldInfo& field, const FieldScalar& value);

    const Scene& scene_;
    const ReadAngles* readAngles_;  // the angles the scene file gave, if it came from one
    std::string where_;             // the object (and component) being written, for messages
    std::string problem_;           // the first value that cannot be written
    std::unordered_set<const pinfall::Object*> referenced_;
    std::unordered_map<const pinfall::Object*, std::uint64_t> order_;
    std::unordered_map<const Material*, std::string> materialNames_;
    std::unordered_map<const ComponentType*, std::unique_ptr<Component>> prototypes_;

    // A fresh component of the class, whose field values the loader gives fields left out;
    // null for a class that cannot be made (then every field is written).
    const Component* Prototype(const ComponentType& type) {
        auto& slot = prototypes_[&type];
        if (slot == nullptr && type.create) {
            slot = type.create();
        }
        return slot.get();
    }
};

void Writer::NoteReferences() {
    for (const auto& object : scene_.Objects()) {
        if (object == nullptr) {
            continue;
        }
        for (const auto& c : object->Components()) {
            for (const FieldInfo& field : c->Type().fields) {
                if (field.kind != FieldKind::ObjectRef && field.kind != FieldKind::TransformRef &&
                    field.kind != FieldKind::ComponentRef) {
                    continue;
                }
                for (const FieldScalar& v : field.get(*c)) {
                    if (auto* o = std::get_if<pinfall::Object*>(&v); o && *o) {
                        referenced_.insert(*o);
                    } else if (auto* t = std::get_if<Transform*>(&v); t && *t) {
                        referenced_.insert(&(*t)->GetObject());
                    } else if (auto* k = std::get_if<Component*>(&v); k && *k) {
                        referenced_.insert(&(*k)->GetObject());
                    }
                }
            }
        }
    }
}

void Writer::NumberInFileOrder(const pinfall::Object& object) {
    order_.emplace(&object, order_.size() + 1);
    for (const Transform* child : object.GetTransform().Children()) {
        if (!child->GetObject().IsDestroyPending()) {
            NumberInFileOrder(child->GetObject());
        }
    }
}

void Writer::CheckFinite(std::initializer_list<float> values, const std::string& what) {
    for (float v : values) {
        if (!std::isfinite(v) && problem_.empty()) {
            problem_ = where_ + ": " + what + " is " + (std::isnan(v) ? "NaN" : "infinite") +
                       ", which a scene file cannot hold";
        }
    }
}

// A number a hair outside its field's limits (float noise: an input's magnitude a few
// millionths below 0) is written at the limit, so that the dump loads. Anything further out
// is written as it is, and the loader names it.
float Settle(const FieldInfo& field, float v) {
    constexpr double kNoise = 1e-3;
    const double value = v;
    if (field.limits.min && value < *field.limits.min &&
        *field.limits.min - value <= kNoise * std::max(1.0, std::fabs(*field.limits.min))) {
        return static_cast<float>(*field.limits.min);
    }
    if (field.limits.max && value > *field.limits.max &&
        value - *field.limits.max <= kNoise * std::max(1.0, std::fabs(*field.limits.max))) {
        return static_cast<float>(*field.limits.max);
    }
    return v;
}

// The field's numbers as they are written (see Settle), for comparing with a fresh
// component's.
void SettleAll(const FieldInfo& field, FieldValue& value) {
    for (FieldScalar& v : value) {
        if (float* f = std::get_if<float>(&v)) {
            *f = Settle(field, *f);
        } else if (Vec3* p = std::get_if<Vec3>(&v)) {
            *p = {Settle(field, p->x), Settle(field, p->y), Settle(field, p->z)};
        } else if (Color* c = std::get_if<Color>(&v)) {
            *c = {Settle(field, c->r), Settle(field, c->g), Settle(field, c->b),
                  Settle(field, c->a)};
        }
    }
}

Json Writer::Scalar(const FieldInfo& field, const FieldScalar& value) {
    switch (field.kind) {
        case FieldKind::Bool:
            return std::get<bool>(value);
        case FieldKind::Int:
            return std::get<int>(value);
        case FieldKind::Float: {
            const float v = std::get<float>(value);
            CheckFinite({v}, "'" + field.name + "'");
            return Number(Settle(field, v));
        }
        case FieldKind::String:
            return std::get<std::string>(value);
        case FieldKind::Vec3: {
            const Vec3 v = std::get<Vec3>(value);
            CheckFinite({v.x, v.y, v.z}, "'" + field.name + "'");
            return Vector({Settle(field, v.x), Settle(field, v.y), Settle(field, v.z)});
        }
        case FieldKind::Quat: {
            const Quat q = std::get<Quat>(value);
            CheckFinite({q.x, q.y, q.z, q.w}, "'" + field.name + "'");
            return Angles(q);
        }
        case FieldKind::Color: {
            Color c = std::get<Color>(value);
            CheckFinite({c.r, c.g, c.b, c.a}, "'" + field.name + "'");
            return Json::array({Number(Settle(field, c.r)), Number(Settle(field, c.g)),
                                Number(Settle(field, c.b)), Number(Settle(field, c.a))});
        }
        case FieldKind::Enum: {
            int v = std::get<int>(value);
            const std::string* name = field.enumInfo ? field.enumInfo->NameOf(v) : nullptr;
            return name != nullptr ? Json(*name) : Json(v);  // an unnamed value will not load
        }
        case FieldKind::ObjectRef: {
            auto* o = std::get<pinfall::Object*>(value);
            return o != nullptr ? Json(IdOf(*o)) : Json(nullptr);
        }
        case FieldKind::TransformRef: {
            auto* t = std::get<Transform*>(value);
            return t != nullptr ? Json(IdOf(t->GetObject())) : Json(nullptr);
        }
        case FieldKind::ComponentRef: {
            auto* c = std::get<Component*>(value);
            return c != nullptr ? Json(IdOf(c->GetObject())) : Json(nullptr);
        }
        case FieldKind::MaterialRef: {
            auto* m = std::get<const Material*>(value);
            if (m == nullptr) {
                return nullptr;
            }
            auto it = materialNames_.find(m);
            return it != materialNames_.end() ? Json(it->second) : Json(m->name);
        }
    }
    return nullptr;
}

Json Writer::Object(const pinfall::Object& object) {
    Json out = Json::object();
    out["name"] = object.Name();
    if (referenced_.count(&object) != 0) {
        out["id"] = IdOf(object);
    }
    if (!object.Tag().empty()) {
        out["tag"] = object.Tag();
    }
    // What the loader fills in by itself is left out: the default pose, layer 0, active.
    if (object.Layer() != 0) {
        out["layer"] = object.Layer();
    }
    if (!object.ActiveSelf()) {
        out["active"] = false;
    }
    const Transform& t = object.GetTransform();
    where_ = "object " + TextEcho::Named(object.Name());
    const Vec3 p = t.LocalPosition();
    const Quat r = t.LocalRotation();
    const Vec3 k = t.LocalScale();
    CheckFinite({p.x, p.y, p.z}, "the position");
    CheckFinite({r.x, r.y, r.z, r.w}, "the rotation");
    CheckFinite({k.x, k.y, k.z}, "the scale");
    if (p != Vec3{}) {
        out["position"] = Vector(p);
    }
    const std::optional<Vec3> given =
        readAngles_ != nullptr ? readAngles_->Find(object) : std::optional<Vec3>();
    if (Json angles = given ? GivenAngles(*given) : Angles(r);
        angles != Json::array({0.0, 0.0, 0.0})) {
        out["rotation"] = std::move(angles);
    }
    if (k != Vec3::One()) {
        out["scale"] = Vector(k);
    }
    Json components = Json::object();
    std::unordered_map<std::string, int> seen;
    for (const auto& c : object.Components()) {
        if (c->IsDestroyPending()) {
            continue;
        }
        const ComponentType& type = c->Type();
        const int count = ++seen[type.name];
        where_ = "object " + TextEcho::Named(object.Name()) + ", " + type.name;
        Json fields = Json::object();
        if (!c->Enabled()) {
            fields["enabled"] = false;
        }
        if (c->IsPastFirstFrame()) {
            fields["started"] = true;
        }
        const Component* fresh = Prototype(type);
        for (const FieldInfo& field : type.fields) {
            FieldValue value = field.get(*c);
            SettleAll(field, value);
            if (field.pauseFlag && !field.list) {
                value = FieldValue{!field.pausedValue};  // as it is written
            }
            if (fresh != nullptr && value == field.get(*fresh)) {
                continue;  // a fresh component has it already
            }
            if (field.list) {
                Json list = Json::array();
                for (const FieldScalar& v : value) {
                    list.push_back(Scalar(field, v));
                }
                fields[field.name] = std::move(list);
            } else if (field.pauseFlag) {
                fields[field.name] = !field.pausedValue;
            } else if (!value.empty()) {
                fields[field.name] = Scalar(field, value.front());
            }
        }
        components[count == 1 ? type.name : type.name + "#" + std::to_string(count)] =
            std::move(fields);
    }
    if (!components.empty()) {
        out["components"] = std::move(components);
    }
    Json children = Json::array();
    for (const Transform* child : t.Children()) {
        if (!child->GetObject().IsDestroyPending()) {
            children.push_back(Object(child->GetObject()));
        }
    }
    if (!children.empty()) {
        out["children"] = std::move(children);
    }
    return out;
}

bool Writer::Write(std::string& text, std::string& error) {
    NoteReferences();
    for (const bool templates : {false, true}) {
        for (const pinfall::Object* object : scene_.Roots()) {
            if (object != nullptr && !object->IsDestroyPending() &&
                object->IsTemplate() == templates) {
                NumberInFileOrder(*object);
            }
        }
    }
    Json root = Json::object();
    Json materials = Json::array();
    std::unordered_map<std::string, int> names;
    for (const auto& m : scene_.Materials()) {
        // Run-time copies may share a name; the file needs each name once.
        std::string name = m->name.empty() ? "material" : m->name;
        if (int n = ++names[name]; n > 1) {
            name += "#" + std::to_string(n);
        }
        materialNames_[m.get()] = name;
        where_ = "material " + TextEcho::Named(name);
        CheckFinite({m->color.r, m->color.g, m->color.b, m->color.a}, "the colour");
        materials.push_back({{"name", name},
                             {"color", Json::array({Number(m->color.r), Number(m->color.g),
                                                    Number(m->color.b), Number(m->color.a)})}});
    }
    root["materials"] = std::move(materials);
    Json objects = Json::array();
    Json templates = Json::array();
    for (const pinfall::Object* object : scene_.Roots()) {
        if (object == nullptr || object->IsDestroyPending()) {
            continue;
        }
        (object->IsTemplate() ? templates : objects).push_back(Object(*object));
    }
    root["objects"] = std::move(objects);
    root["templates"] = std::move(templates);
    if (!problem_.empty()) {
        error = problem_;
        return false;
    }
    text = Layout(root);
    if (text.size() > SceneDocument::kMaxBytes) {
        error = "the dump would be " + std::to_string(text.size()) + " bytes, " +
                SceneDump::kTooLargeWords + " of " + std::to_string(SceneDocument::kMaxBytes) +
                " bytes, so it would not load";
        text.clear();
        return false;
    }
    return true;
}

}  // namespace

std::string SceneDump::Write(const Scene& scene) {
    std::string text;
    std::string error;
    if (!TryWrite(scene, text, error)) {
        throw std::runtime_error("the scene cannot be dumped: " + error);
    }
    return text;
}

bool SceneDump::TryWrite(const Scene& scene, std::string& text, std::string& error) {
    return Writer(scene).Write(text, error);
}

std::string DumpScene(const Scene& scene) {
    return SceneDump::Write(scene);
}

}  // namespace pinfall
