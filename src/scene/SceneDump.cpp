#include "scene/SceneDump.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/ComponentType.h"

namespace pinfall {

namespace {

using Json = nlohmann::ordered_json;

// A float as the shortest decimal that reads back to it, so 0.3f dumps as 0.3.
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
// trip stays out of the file, so a dump of a reloaded dump reads the same.
Json Angles(Quat q) {
    Vec3 e = q.Euler();
    auto tidy = [](float v) {
        float r = std::round(v * 1e4f) / 1e4f;
        return r >= 360.0f ? 0.0f : r;
    };
    return Vector({tidy(e.x), tidy(e.y), tidy(e.z)});
}

class Writer {
  public:
    explicit Writer(const Scene& scene) : scene_(scene) {}
    std::string Write();

  private:
    void NoteReferences();
    std::string IdOf(const Object& object) const { return "o" + std::to_string(object.Sequence()); }
    Json Object(const pinfall::Object& object);
    Json Scalar(const FieldInfo& field, const FieldScalar& value) const;

    const Scene& scene_;
    std::unordered_set<const pinfall::Object*> referenced_;
    std::unordered_map<const Material*, std::string> materialNames_;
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

Json Writer::Scalar(const FieldInfo& field, const FieldScalar& value) const {
    switch (field.kind) {
        case FieldKind::Bool:
            return std::get<bool>(value);
        case FieldKind::Int:
            return std::get<int>(value);
        case FieldKind::Float:
            return Number(std::get<float>(value));
        case FieldKind::String:
            return std::get<std::string>(value);
        case FieldKind::Vec3:
            return Vector(std::get<Vec3>(value));
        case FieldKind::Quat:
            return Angles(std::get<Quat>(value));
        case FieldKind::Color: {
            Color c = std::get<Color>(value);
            return Json::array({Number(c.r), Number(c.g), Number(c.b), Number(c.a)});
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
    out["layer"] = object.Layer();
    out["active"] = object.ActiveSelf();
    const Transform& t = object.GetTransform();
    out["position"] = Vector(t.LocalPosition());
    out["rotation"] = Angles(t.LocalRotation());
    out["scale"] = Vector(t.LocalScale());
    Json components = Json::object();
    std::unordered_map<std::string, int> seen;
    for (const auto& c : object.Components()) {
        if (c->IsDestroyPending()) {
            continue;
        }
        const ComponentType& type = c->Type();
        const int count = ++seen[type.name];
        Json fields = Json::object();
        if (!c->Enabled()) {
            fields["enabled"] = false;
        }
        for (const FieldInfo& field : type.fields) {
            FieldValue value = field.get(*c);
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

std::string Writer::Write() {
    NoteReferences();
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
    return root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string SceneDump::Write(const Scene& scene) {
    return Writer(scene).Write();
}

std::string DumpScene(const Scene& scene) {
    return SceneDump::Write(scene);
}

}  // namespace pinfall
