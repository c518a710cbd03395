#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Material.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace pinfall {

struct ComponentType;

// What a field holds; a list field holds any number of these.
enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vec3,
    Quat,  // Euler degrees in scene files
    Color,
    Enum,  // an int with names
    ObjectRef,
    TransformRef,
    ComponentRef,  // a component of `FieldInfo::target` (or one that implements it)
    MaterialRef,
};

// One value of a field. References are raw pointers here: a FieldValue lives only while
// a field is read or written.
using FieldScalar = std::variant<bool, int, float, std::string, Vec3, Quat, Color, Object*,
                                 Transform*, Component*, const Material*>;

// A field's whole value: exactly one scalar for a plain field, any number for a list.
using FieldValue = std::vector<FieldScalar>;

// The names of an enumeration's values, for fields of kind Enum.
struct EnumInfo {
    std::vector<std::pair<std::string, int>> values;
    const std::string* NameOf(int value) const;
    std::optional<int> ValueOf(std::string_view name) const;
};

// Specialise for every enumeration used as a field: `static const EnumInfo& Get();`.
template <class E>
struct EnumNames;

// Limits the loader checks a numeric field against (inclusive).
struct FieldLimits {
    std::optional<double> min;
    std::optional<double> max;
    // Why the range is what it is, where the number alone does not say ("the most a wallet
    // holds to the unit"); the loader's problem line gives it after the range.
    std::string why;
};

// What a reference field may point at, beyond being of the right kind: one rule per kind of
// reference (a template to copy, an indicator to move about), declared with the field.
struct ReferenceRule {
    // The rule in the designer's words, for the docs ("a stored template …").
    std::string name;
    // Why `target` may not be the value of `owner`'s field, or empty when it may.
    std::function<std::string(const Component& owner, const Object& target)> check;
};

// What the game does at run time to the object a reference field names, as flags: the
// loader refuses a level where such an object is also needed elsewhere (see
// SceneLoader::Build). A field may carry several (an icon moved onto the screen and later
// destroyed).
enum class RunTimeFate : unsigned {
    None = 0,
    Moved = 1u << 0,      // re-parented: taken out of its place in the level's tree
    Hidden = 1u << 1,     // switched off, with everything under it
    Destroyed = 1u << 2,  // destroyed, with everything under it
};
inline RunTimeFate operator|(RunTimeFate a, RunTimeFate b) {
    return static_cast<RunTimeFate>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
inline bool HasFate(RunTimeFate fates, RunTimeFate one) {
    return (static_cast<unsigned>(fates) & static_cast<unsigned>(one)) != 0;
}

// What the loader enforces about one field, declared with it:
// `.PINFALL_FIELD(_box, Required("the pick-up volume"))`, `AtLeast(0.0) | AtMost(10.0)`.
struct FieldRules {
    FieldLimits limits;
    // See FieldInfo::reference.
    std::shared_ptr<const ReferenceRule> reference;
    // See FieldInfo::required.
    bool required = false;
    std::string requiredWhat;
    // See FieldInfo::requiredOnlyAtStart.
    bool requiredOnlyAtStart = false;
    // See FieldInfo::pauseFlag and FieldInfo::pausedValue.
    bool pauseFlag = false;
    bool pausedValue = true;
    // See FieldInfo::fate.
    RunTimeFate fate = RunTimeFate::None;
    // See FieldInfo::writtenByTheGame.
    bool writtenByTheGame = false;
};

// The field must be set; `what` says in the designer's words what it is for.
inline FieldRules Required(std::string what = {}) {
    return {.required = true, .requiredWhat = std::move(what)};
}
// Required of a level, but the owner clears it at run time (its zone bought, its last helper
// hired): a dump of a component past its first frame may hold it unset.
inline FieldRules RequiredAtStart(std::string what = {}) {
    return {.required = true, .requiredWhat = std::move(what), .requiredOnlyAtStart = true};
}
inline FieldRules AtLeast(double min) {
    return {.limits = {.min = min}};
}
inline FieldRules AtMost(double max) {
    return {.limits = {.max = max}};
}
inline FieldRules InRange(double min, double max) {
    return {.limits = {.min = min, .max = max}};
}
// A flag that is set only while one of the class's delayed calls is pending (a cooldown).
inline FieldRules PauseFlag() {
    return {.pauseFlag = true};
}
// The opposite kind: a bool that is false only while one of the class's delayed calls is
// pending ("may collect now"); dumps write it set.
inline FieldRules ReadyFlag() {
    return {.pauseFlag = true, .pausedValue = false};
}

// Run-time state the game writes as it plays (a till's piles, a lane's queue): a dump holds
// it, with its component marked "started"; a component without the mark, as a level gives
// it, may not set it.
inline FieldRules WrittenByTheGame() {
    return {.writtenByTheGame = true};
}

// The ranges a level could mean, one per kind of number. Every number field declares one
// (or its own InRange): a value outside is a slip or an attack, refused at load with the
// field, the value and the range, before it can overflow a grid or a physics step.
namespace bounds {
inline constexpr double kPosition = 10000.0;  // units from the origin or a parent
inline constexpr double kSize = 1000.0;       // units: sizes, radii, heights, distances
inline constexpr double kMass = 1e6;
inline constexpr double kSpeed = 1000.0;     // units a second
inline constexpr double kSeconds = 86400.0;  // a day of play
inline constexpr double kPixels = 100000.0;
// Amounts of money: a float wallet holds every whole amount up to 2^24 exactly, and past
// it a payment of 1 would round away.
inline constexpr double kMoney = 16777216.0;
}  // namespace bounds
// Points and offsets: within ±10,000 units.
inline FieldRules PositionRange() {
    return InRange(-bounds::kPosition, bounds::kPosition);
}
// Sizes, radii, heights and distances: 0 to 1,000 units.
inline FieldRules SizeRange() {
    return InRange(0.0, bounds::kSize);
}
// Masses: 0.0001 to 1,000,000.
inline FieldRules MassRange() {
    return InRange(1e-4, bounds::kMass);
}
// Speeds: 0 to 1,000 units a second.
inline FieldRules SpeedRange() {
    return InRange(0.0, bounds::kSpeed);
}
// Velocities, each component within ±1,000 units (or radians) a second.
inline FieldRules VelocityRange() {
    return InRange(-bounds::kSpeed, bounds::kSpeed);
}
// Times: 0 to a day in seconds.
inline FieldRules SecondsRange() {
    return InRange(0.0, bounds::kSeconds);
}
// Fractions and colour channels: 0 to 1.
inline FieldRules FractionRange() {
    return InRange(0.0, 1.0);
}
// Screen sizes and positions: within ±100,000 pixels (sizes from 0).
inline FieldRules PixelRange() {
    return InRange(-bounds::kPixels, bounds::kPixels);
}
inline FieldRules PixelSizeRange() {
    return InRange(0.0, bounds::kPixels);
}
// Amounts of money: 0 to 16,777,216, the most the wallet holds to the unit.
inline FieldRules MoneyRange() {
    FieldRules rules = InRange(0.0, bounds::kMoney);
    rules.limits.why = "the most a wallet holds to the unit";
    return rules;
}
// Counts: 0 to `max`.
inline FieldRules CountRange(double max) {
    return InRange(0.0, max);
}

// The field points at a stored template (not a placed object) whose copy would not contain
// the field's owner: copying it cannot copy the copier.
FieldRules StoredTemplate();
// The field points at an object the owner moves about as an indicator or icon: not the
// owner's own object or one of its ancestors (it would move itself), and not a canvas or
// a camera. Declared in platform/ui/IndicatorRule.h, which knows canvases and cameras.

// The owner destroys the field's object (and so all under it) at run time: it may not be a
// stored template or inside one, hold a component the game keeps for the whole run
// (ComponentTypeBuilder::Lasting), or hold an object another component's field names.
inline FieldRules DestroyedAtRunTime() {
    return {.fate = RunTimeFate::Destroyed};
}
// The owner switches the field's object off at run time (for a while or for good): as for
// DestroyedAtRunTime, except that the object may hold lasting components further down (a
// locked area hides the till it opens with); only the object itself may not be one.
inline FieldRules HiddenAtRunTime() {
    return {.fate = RunTimeFate::Hidden};
}
// The owner moves the field's object to another parent at run time: it may not be a stored
// template or inside one, a lasting component's object, or an object another component's
// field names.
inline FieldRules MovedAtRunTime() {
    return {.fate = RunTimeFate::Moved};
}

// Both sets of rules; where both give a limit, the right-hand one holds.
inline FieldRules operator|(FieldRules a, FieldRules b) {
    if (b.limits.min) {
        a.limits.min = b.limits.min;
    }
    if (b.limits.max) {
        a.limits.max = b.limits.max;
    }
    if (!b.limits.why.empty()) {
        a.limits.why = std::move(b.limits.why);
    }
    if (b.required) {
        a.required = true;
        a.requiredWhat = std::move(b.requiredWhat);
        a.requiredOnlyAtStart = b.requiredOnlyAtStart;
    }
    if (b.pauseFlag) {
        a.pauseFlag = true;
        a.pausedValue = b.pausedValue;
    }
    if (b.reference) {
        a.reference = std::move(b.reference);
    }
    a.fate = a.fate | b.fate;
    a.writtenByTheGame = a.writtenByTheGame || b.writtenByTheGame;
    return a;
}

// One entry of a component class's field table: its name in scene files, what it holds,
// and how to read and write it on a component. Serves loading, copying and dumping.
struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Float;
    bool list = false;
    FieldLimits limits;
    const EnumInfo* enumInfo = nullptr;
    // For ComponentRef: the name of the class or interface asked for (a function, because a
    // class may refer to its own kind while its table is being built), and whether a
    // component fits.
    std::function<std::string()> targetName;
    std::function<bool(const Component*)> accepts;
    std::function<FieldValue(const Component&)> get;
    std::function<void(Component&, const FieldValue&)> set;
    // A reference the component cannot work without: the loader refuses a component whose
    // field is unset (a list: empty, or holding an unset entry). `requiredWhat` says in the
    // designer's words what the field is for ("the pick-up volume"); it may be empty.
    bool required = false;
    std::string requiredWhat;
    // Required only of a component before its first frame (RequiredAtStart).
    bool requiredOnlyAtStart = false;
    // A bool that is true only while a delayed call of the component is pending. A dump
    // carries no pending calls, so it writes the flag clear: a reloaded dump starts with
    // the pause over instead of a pause that never ends.
    bool pauseFlag = false;
    // For references: what the target may be beyond its kind; checked at load (see
    // ReferenceRule). Null for any object of the right kind.
    std::shared_ptr<const ReferenceRule> reference;
    // The value the flag holds during the pause: true for a cooldown flag (PauseFlag), false
    // for a ready flag (ReadyFlag). Dumps write the other one.
    bool pausedValue = true;
    // For references: what the owner does to the target at run time (DestroyedAtRunTime,
    // HiddenAtRunTime, MovedAtRunTime), checked at load against every other use of it.
    RunTimeFate fate = RunTimeFate::None;
    // Only the running game writes the field (WrittenByTheGame): the loader refuses it in a
    // component block without "started": true.
    bool writtenByTheGame = false;
};

// A named operation: a member function without arguments, callable by its name from
// delayed calls, repeating calls and animation events.
struct OperationInfo {
    std::string name;
    std::function<void(Component&)> call;
    // The member function it calls, so that code can name the operation by its member
    // (a misspelt member does not compile) and still reach the table entry.
    const std::type_info* memberType = nullptr;
    std::function<bool(const void* member)> isMember;
};

// A component class the loader requires beside another on the same object (a figure's
// navigation agent and animator). A function, because tables are built on first use.
using TypeGetter = const ComponentType& (*)();

// A check of a loaded component before the scene starts (its object and siblings exist,
// no hooks have run); each problem is one line for the designer.
using ComponentCheck = std::function<void(const Component&, std::vector<std::string>& problems)>;

// Everything the engine knows about one component class: its name, how to make one, its
// fields in declared order (the base class's first), its named operations and what the
// loader checks about it. A subclass inherits its base's fields, operations and checks.
struct ComponentType {
    std::string name;
    const ComponentType* base = nullptr;
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract classes
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    // Classes that must sit on the same object.
    std::vector<TypeGetter> requiredSiblings;
    // The scene holds exactly one active component of this class (the one the game finds
    // by type); a subclass of a singleton class is not one unless it says so itself.
    bool singleton = false;
    // The game needs this component's object in its place for the whole run (the player, a
    // camera, a canvas, a till): no field whose object the game destroys, hides or moves may
    // name it. Subclasses are lasting too.
    bool lasting = false;
    // The class's own checks beyond the declared ones, the base's first.
    std::vector<ComponentCheck> checks;
    // Whether the class has frame and late-frame hooks of its own (or a base's): the scene
    // calls them only then. A class declared without PINFALL_COMPONENT gets both.
    bool frameHook = true;
    bool lateFrameHook = true;

    const FieldInfo* FindField(std::string_view fieldName) const;
    const OperationInfo* FindOperation(std::string_view operationName) const;
    // The table entry that calls `member`, or null if the class did not declare it.
    template <class Owner>
    const OperationInfo* FindOperation(void (Owner::*member)()) const {
        for (const OperationInfo& op : operations) {
            if (op.memberType != nullptr && *op.memberType == typeid(member) &&
                op.isMember(&member)) {
                return &op;
            }
        }
        return nullptr;
    }
    bool IsA(const ComponentType& other) const;
    // Everything the loader checks about a loaded component: required fields, required
    // siblings and the class's own checks. Lines read "<field or what>: <problem>".
    void CheckLoaded(const Component& component, std::vector<std::string>& problems) const;
};

namespace detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Element = T;
};

// How one C++ member type maps to a field kind and back.
template <class M>
struct FieldCodec {
    static void Describe(FieldInfo& info) {
        if constexpr (std::is_same_v<M, bool>) {
            info.kind = FieldKind::Bool;
        } else if constexpr (std::is_same_v<M, int>) {
            info.kind = FieldKind::Int;
        } else if constexpr (std::is_same_v<M, float>) {
            info.kind = FieldKind::Float;
        } else if constexpr (std::is_same_v<M, std::string>) {
            info.kind = FieldKind::String;
        } else if constexpr (std::is_same_v<M, Vec3>) {
            info.kind = FieldKind::Vec3;
        } else if constexpr (std::is_same_v<M, Quat>) {
            info.kind = FieldKind::Quat;
        } else if constexpr (std::is_same_v<M, Color>) {
            info.kind = FieldKind::Color;
        } else if constexpr (std::is_enum_v<M>) {
            info.kind = FieldKind::Enum;
            info.enumInfo = &EnumNames<M>::Get();
        } else if constexpr (std::is_same_v<M, const Material*>) {
            info.kind = FieldKind::MaterialRef;
        } else if constexpr (IsRef<M>::value) {
            using T = typename IsRef<M>::Target;
            if constexpr (std::is_same_v<T, Object>) {
                info.kind = FieldKind::ObjectRef;
            } else if constexpr (std::is_same_v<T, Transform>) {
                info.kind = FieldKind::TransformRef;
            } else {
                info.kind = FieldKind::ComponentRef;
                if constexpr (requires { T::StaticType(); }) {
                    info.targetName = [] { return T::StaticType().name; };
                } else {
                    info.targetName = [] { return std::string(T::kInterfaceName); };
                }
                info.accepts = [](const Component* c) {
                    return dynamic_cast<const T*>(c) != nullptr;
                };
            }
        } else {
            static_assert(sizeof(M) == 0, "this member type cannot be a field");
        }
    }
    static FieldScalar Get(const M& value) {
        if constexpr (std::is_enum_v<M>) {
            return static_cast<int>(value);
        } else if constexpr (IsRef<M>::value) {
            using T = typename IsRef<M>::Target;
            T* target = value.Get();
            if constexpr (std::is_same_v<T, Object> || std::is_same_v<T, Transform>) {
                return target;
            } else {
                return static_cast<Component*>(dynamic_cast<Component*>(target));
            }
        } else {
            return value;
        }
    }
    static void Set(M& member, const FieldScalar& value) {
        if constexpr (std::is_enum_v<M>) {
            member = static_cast<M>(std::get<int>(value));
        } else if constexpr (IsRef<M>::value) {
            using T = typename IsRef<M>::Target;
            if constexpr (std::is_same_v<T, Object> || std::is_same_v<T, Transform>) {
                member = std::get<T*>(value);
            } else {
                member = dynamic_cast<T*>(std::get<Component*>(value));
            }
        } else {
            member = std::get<M>(value);
        }
    }
};

}  // namespace detail

// Builds a class's ComponentType: its fields in declared order, its named operations and
// what the loader checks. A field whose scene key is the member's own name takes one line
// with its rules.
//
//   const ComponentType& TrashBox::StaticType() {
//       static const ComponentType type = ComponentTypeBuilder<TrashBox>("TrashBox")
//           .PINFALL_FIELD(_player, Required("the player it empties"))
//           .PINFALL_FIELD(_delay, AtLeast(0.0))
//           .PINFALL_OPERATION(CooldownDone)
//           .Needs<BoxCollider>()
//           .Singleton()
//           .Validate([](const TrashBox& bin, std::vector<std::string>& problems) { … })
//           .Build();
//       return type;
//   }
template <class C>
class ComponentTypeBuilder {
  public:
    explicit ComponentTypeBuilder(std::string name, const ComponentType* base = nullptr) {
        type_.name = std::move(name);
        type_.base = base;
        if (base != nullptr) {
            type_.fields = base->fields;
            type_.operations = base->operations;
            type_.requiredSiblings = base->requiredSiblings;
            type_.checks = base->checks;
            type_.lasting = base->lasting;
        }
        if constexpr (!std::is_abstract_v<C>) {
            type_.create = [] { return std::unique_ptr<Component>(new C()); };
        }
        if constexpr (requires { requires std::is_same_v<typename C::Self, C>; }) {
            type_.frameHook = C::HasOwnFrameHook();
            type_.lateFrameHook = C::HasOwnLateFrameHook();
        }
    }

    template <class M, class Owner>
    ComponentTypeBuilder& Field(std::string name, M Owner::*member, FieldLimits limits) {
        return Field(std::move(name), member, FieldRules{.limits = limits});
    }
    template <class M, class Owner>
    ComponentTypeBuilder& Field(std::string name, M Owner::*member, FieldRules rules = {}) {
        static_assert(std::is_base_of_v<Owner, C>);
        FieldInfo info;
        info.name = std::move(name);
        info.limits = rules.limits;
        info.required = rules.required;
        info.requiredWhat = std::move(rules.requiredWhat);
        info.requiredOnlyAtStart = rules.requiredOnlyAtStart;
        info.pauseFlag = rules.pauseFlag;
        info.reference = std::move(rules.reference);
        info.pausedValue = rules.pausedValue;
        info.fate = rules.fate;
        info.writtenByTheGame = rules.writtenByTheGame;
        if constexpr (detail::IsVector<M>::value) {
            using E = typename detail::IsVector<M>::Element;
            info.list = true;
            detail::FieldCodec<E>::Describe(info);
            info.get = [member](const Component& c) {
                FieldValue out;
                for (const E& e : static_cast<const C&>(c).*member) {
                    out.push_back(detail::FieldCodec<E>::Get(e));
                }
                return out;
            };
            info.set = [member](Component& c, const FieldValue& v) {
                M& list = static_cast<C&>(c).*member;
                list.clear();
                list.resize(v.size());
                for (std::size_t i = 0; i < v.size(); ++i) {
                    detail::FieldCodec<E>::Set(list[i], v[i]);
                }
            };
        } else {
            detail::FieldCodec<M>::Describe(info);
            info.get = [member](const Component& c) {
                return FieldValue{detail::FieldCodec<M>::Get(static_cast<const C&>(c).*member)};
            };
            info.set = [member](Component& c, const FieldValue& v) {
                detail::FieldCodec<M>::Set(static_cast<C&>(c).*member, v.at(0));
            };
        }
        if (info.pauseFlag && (info.kind != FieldKind::Bool || info.list)) {
            throw std::logic_error(type_.name + "." + info.name + ": only a bool is a pause flag");
        }
        Replace(type_.fields, std::move(info));
        return *this;
    }

    template <class Owner>
    ComponentTypeBuilder& Operation(std::string name, void (Owner::*fn)()) {
        static_assert(std::is_base_of_v<Owner, C>);
        OperationInfo info;
        info.name = std::move(name);
        info.call = [fn](Component& c) { (static_cast<C&>(c).*fn)(); };
        info.memberType = &typeid(fn);
        info.isMember = [fn](const void* member) {
            return *static_cast<void (Owner::*const*)()>(member) == fn;
        };
        Replace(type_.operations, std::move(info));
        return *this;
    }

    // A component of class T must sit on the same object.
    template <class T>
    ComponentTypeBuilder& Needs() {
        type_.requiredSiblings.push_back(&T::StaticType);
        return *this;
    }
    // The scene must hold exactly one active component of this class.
    ComponentTypeBuilder& Singleton() {
        type_.singleton = true;
        return *this;
    }

    // The object stays in its place for the whole run; see ComponentType::lasting.
    ComponentTypeBuilder& Lasting() {
        type_.lasting = true;
        return *this;
    }

    // A check of a loaded component beyond the declared ones; see ComponentType::checks.
    // Its lines name the component themselves ("Camera on 'Main': …").
    ComponentTypeBuilder& Validate(
        std::function<void(const C&, std::vector<std::string>& problems)> check) {
        type_.checks.push_back(
            [check = std::move(check)](const Component& c, std::vector<std::string>& problems) {
                check(static_cast<const C&>(c), problems);
            });
        return *this;
    }

    ComponentType Build() { return std::move(type_); }

  private:
    // A subclass may redeclare a base entry (an override); it keeps the base's place.
    template <class Entry>
    static void Replace(std::vector<Entry>& entries, Entry entry) {
        for (Entry& e : entries) {
            if (e.name == entry.name) {
                e = std::move(entry);
                return;
            }
        }
        entries.push_back(std::move(entry));
    }
    ComponentType type_;
};

// One line per field whose scene key is the member's name, with its rules if any, and per
// operation whose name is the member's: `.PINFALL_FIELD(_speed, AtLeast(0.0))`,
// `.PINFALL_OPERATION(CooldownDone)`. `Self` is the class named in its PINFALL_COMPONENT.
#define PINFALL_FIELD(member, ...) Field(#member, &Self::member __VA_OPT__(, ) __VA_ARGS__)
#define PINFALL_OPERATION(member) Operation(#member, &Self::member)

}  // namespace pinfall
