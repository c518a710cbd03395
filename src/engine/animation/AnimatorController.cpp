/*
 * Turns the JSON text of a controller file into an AnimatorController in which names of states and
 * parameters have become indexes. Parse reads parameters first, then states, then the default
 * state and the transitions, because each part looks up names stored by the ones before. A bad
 * entry does not stop the reading: it is reported through one shared Reader and the rest is still
 * checked, so a single run lists many problems. The controller is handed out only if nothing was
 * reported, so placeholder values and gaps left by bad entries do not reach a caller.
 */
#include "platform/animation/AnimatorController.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

namespace pinfall {

namespace {

using Json = nlohmann::json;

// Collects problems of one controller file, each prefixed with the file and a JSON path.
class Reader {
  public:
    // Keeps a view of the source name and a reference to the list, so both must outlive the
    // reader. The list may already hold lines from elsewhere, hence the count taken here.
    Reader(std::string_view source, std::vector<std::string>& problems)
        : source_(source), problems_(problems), countAtStart_(problems.size()) {}

    // There are no mere warnings: any line added here makes Failed true, and Parse then returns
    // null.
    void Problem(const std::string& path, const std::string& what) {
        problems_.push_back(std::string(source_) + ": " + (path.empty() ? "(top level)" : path) +
                            ": " + what);
    }
    // Compares with the count at construction, so older lines in a shared list do not fail this
    // file.
    bool Failed() const { return problems_.size() != countAtStart_; }

    // Reports keys of `object` not in `known`, so that a misspelt key is not ignored.
    void RejectUnknownKeys(const Json& object, const std::string& path,
                           std::initializer_list<const char*> known) {
        // Callers check first that the value is an object, since only then are the item keys real
        // member names.
        for (const auto& item : object.items()) {
            const std::string& key = item.key();
            bool found =
                std::any_of(known.begin(), known.end(), [&](const char* k) { return key == k; });
            if (!found) {
                std::string expected;
                for (const char* k : known) {
                    expected += expected.empty() ? "" : ", ";
                    expected += std::string("\"") + k + "\"";
                }
                Problem(path, "unknown key \"" + key + "\"; expected one of " + expected);
            }
        }
    }

    // The result points into `object` and is good only as long as the document is. A key that is
    // present with the value null counts as found, so it later fails the type check of the caller
    // instead of passing for absent.
    const Json* Member(const Json& object, const std::string& path, const char* key,
                       bool required) {
        auto it = object.find(key);
        if (it == object.end()) {
            if (required) {
                Problem(path, std::string("missing \"") + key + "\"");
            }
            return nullptr;
        }
        return &*it;
    }

    // An empty result means either absent or wrong, and a wrong value has been reported by then. A
    // caller that must tell the two apart asks the object with contains. An empty string counts as
    // wrong.
    std::optional<std::string> String(const Json& object, const std::string& path, const char* key,
                                      bool required) {
        const Json* value = Member(object, path, key, required);
        if (value == nullptr) {
            return std::nullopt;
        }
        if (!value->is_string() || value->get_ref<const std::string&>().empty()) {
            Problem(Join(path, key), "expected a non-empty string, found " + Describe(*value));
            return std::nullopt;
        }
        return value->get<std::string>();
    }

    std::optional<float> Number(const Json& object, const std::string& path, const char* key,
                                bool required) {
        const Json* value = Member(object, path, key, required);
        if (value == nullptr) {
            return std::nullopt;
        }
        // Integers pass as well as fractions, so 1 and 1.0 read the same. A number in quotes does
        // not pass.
        if (!value->is_number()) {
            Problem(Join(path, key), "expected a number, found " + Describe(*value));
            return std::nullopt;
        }
        return value->get<float>();
    }

    std::optional<bool> Bool(const Json& object, const std::string& path, const char* key,
                             bool required) {
        const Json* value = Member(object, path, key, required);
        if (value == nullptr) {
            return std::nullopt;
        }
        // Only the JSON literals pass: 0, 1 and "true" in quotes are reported.
        if (!value->is_boolean()) {
            Problem(Join(path, key), "expected true or false, found " + Describe(*value));
            return std::nullopt;
        }
        return value->get<bool>();
    }

    // The array under `key`, or null (reported) when it is something else.
    const Json* Array(const Json& object, const std::string& path, const char* key, bool required) {
        const Json* value = Member(object, path, key, required);
        if (value != nullptr && !value->is_array()) {
            Problem(Join(path, key), "expected an array, found " + Describe(*value));
            return nullptr;
        }
        return value;
    }

    static std::string Join(const std::string& path, const char* key) {
        // "states[2]" and "name" give "states[2].name". At the top level the path is empty and the
        // key stands alone, without a leading dot.
        return path.empty() ? std::string(key) : path + "." + key;
    }
    static std::string Index(const std::string& path, std::size_t i) {
        return path + "[" + std::to_string(i) + "]";
    }
    static std::string Describe(const Json& value) {
        std::string text = value.dump();
        // Keeps messages to one short piece: a longer text is cut to 37 bytes plus three dots, 40
        // in all.
        if (text.size() > 40) {
            text = text.substr(0, 37) + "...";
        }
        return text;
    }

  private:
    std::string_view source_;
    std::vector<std::string>& problems_;
    std::size_t countAtStart_;
};

// Line and column (from 1) of a byte offset, for parse errors.
std::string Position(std::string_view text, std::size_t byte) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// A parameter's index is its place among the accepted entries, and the animator's value array uses
// the same order.
void ReadParameters(Reader& reader, const Json& list, AnimatorController& controller) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string path = Reader::Index("parameters", i);
        const Json& entry = list[i];
        if (!entry.is_object()) {
            reader.Problem(path, "expected an object, found " + Reader::Describe(entry));
            continue;
        }
        reader.RejectUnknownKeys(entry, path, {"name", "type", "default"});
        auto name = reader.String(entry, path, "name", true);
        auto type = reader.String(entry, path, "type", true);
        if (!name || !type) {
            continue;
        }
        AnimatorController::Parameter parameter;
        parameter.name = *name;
        // Lookups return the first match, so a second parameter of the same name could never be
        // reached. The first one stays.
        if (controller.FindParameter(*name)) {
            reader.Problem(path + ".name", "a second parameter named \"" + *name + "\"");
            continue;
        }
        if (*type == "float") {
            parameter.type = AnimatorController::ParameterType::Float;
            // A default of the wrong type is reported by Number and replaced by 0, so the
            // parameter still exists and later references to it raise no further problems.
            parameter.defaultFloat = reader.Number(entry, path, "default", false).value_or(0.0f);
        } else if (*type == "bool") {
            parameter.type = AnimatorController::ParameterType::Bool;
            parameter.defaultBool = reader.Bool(entry, path, "default", false).value_or(false);
        } else if (*type == "trigger") {
            parameter.type = AnimatorController::ParameterType::Trigger;
            // The trigger is stored even so, again to spare the places that name it a second
            // report.
            if (entry.contains("default")) {
                reader.Problem(path + ".default", "a trigger has no default (it starts unset)");
            }
        } else {
            // Without a known type there is nothing to store, so conditions and states that name
            // this parameter will report it as well.
            reader.Problem(path + ".type",
                           "expected \"float\", \"bool\" or \"trigger\", found \"" + *type + "\"");
            continue;
        }
        controller.parameters.push_back(std::move(parameter));
    }
}

// Every pose name, quoted, for messages.
std::string PoseList() {
    std::string list;
    for (std::string_view name : FigurePoseNames()) {
        // The opening quote travels with the separator: A and B come out as "A", "B", with no
        // comma before the first.
        list += list.empty() ? "\"" : ", \"";
        list += name;
        list += "\"";
    }
    return list;
}

// The state's "pose" (its name when absent) and "stride".
void ReadPose(Reader& reader, const Json& entry, const std::string& path,
              const AnimatorController& controller, AnimatorController::State& state) {
    const std::optional<std::string> named = reader.String(entry, path, "pose", false);
    if (named) {
        if (auto pose = FigurePoseFromName(*named)) {
            state.pose = *pose;
        } else {
            reader.Problem(path + ".pose",
                           "unknown pose \"" + *named + "\"; expected one of " + PoseList());
        }
    } else if (!entry.contains("pose")) {
        if (auto pose = FigurePoseFromName(state.name)) {
            state.pose = *pose;
        } else {
            reader.Problem(path, "the state \"" + state.name +
                                     "\" is not named after a pose, so it needs \"pose\": one of " +
                                     PoseList());
        }
    }
    // Needs the parameters to be read already. The index is used later to read the animator's
    // value as a number from 0 to 1, so bools and triggers are refused.
    if (auto stride = reader.String(entry, path, "stride", false)) {
        const auto index = controller.FindParameter(*stride);
        if (!index ||
            controller.parameters[*index].type != AnimatorController::ParameterType::Float) {
            reader.Problem(path + ".stride",
                           "expected the name of a float parameter, found \"" + *stride + "\"");
        } else {
            state.stride = index;
        }
    }
}

// The state's "swing": the keys of a Throw state's arm, in rising time.
void ReadSwing(Reader& reader, const Json& entry, const std::string& path,
               AnimatorController::State& state) {
    const bool throws = state.pose == FigurePose::Throw;
    const Json* keys = reader.Array(entry, path, "swing", false);
    if (keys == nullptr) {
        // Array also returns null for a "swing" of the wrong type, which it has reported, so only
        // a key that is really absent is reported here.
        if (throws && !entry.contains("swing")) {
            reader.Problem(path, "a state drawn as \"Throw\" needs \"swing\": the keys of its arm");
        }
        return;
    }
    if (!throws) {
        reader.Problem(path + ".swing", "only a state drawn as \"Throw\" swings the arm");
        return;
    }
    if (keys->empty()) {
        reader.Problem(path + ".swing", "expected at least one key");
    }
    // A faulty key is skipped and the next one is compared with the last key accepted, so each
    // problem is reported at its own place.
    for (std::size_t k = 0; k < keys->size(); ++k) {
        const std::string keyPath = Reader::Index(path + ".swing", k);
        const Json& item = (*keys)[k];
        if (!item.is_object()) {
            reader.Problem(keyPath, "expected an object, found " + Reader::Describe(item));
            continue;
        }
        reader.RejectUnknownKeys(item, keyPath, {"time", "arm", "out", "lean", "lunge"});
        const auto time = reader.Number(item, keyPath, "time", true);
        const auto arm = reader.Number(item, keyPath, "arm", true);
        if (!time || !arm) {
            continue;
        }
        SwingKey key;
        key.time = *time;
        key.arm = *arm;
        key.out = reader.Number(item, keyPath, "out", false).value_or(0.0f);
        key.lean = reader.Number(item, keyPath, "lean", false).value_or(0.0f);
        key.lunge = reader.Number(item, keyPath, "lunge", false).value_or(0.0f);
        // Key times are shares of the clip, while event times are seconds: in a clip of 0.8 s, a
        // key at 0.5 lies at 0.4 s.
        if (!(key.time >= 0.0f && key.time <= 1.0f)) {
            reader.Problem(keyPath + ".time", "expected a share of the clip from 0 to 1, found " +
                                                  Reader::Describe(item["time"]));
            continue;
        }
        // Times must rise strictly, so neighbouring keys never share a moment. Of 0.2, 0.5 and
        // 0.5, the third is reported.
        if (!state.swing.empty() && !(key.time > state.swing.back().time)) {
            reader.Problem(keyPath + ".time", "expected a time after the key before it, found " +
                                                  Reader::Describe(item["time"]));
            continue;
        }
        // An absent lunge reads as 0 and passes, so the message is built only when the key is
        // there, as the const operator[] requires.
        if (!(key.lunge >= 0.0f && key.lunge <= 1.0f)) {
            reader.Problem(keyPath + ".lunge",
                           "expected 0 to 1, found " + Reader::Describe(item["lunge"]));
            continue;
        }
        state.swing.push_back(key);
    }
}

// Runs after ReadParameters, because strides and cleared triggers are stored as parameter indexes.
void ReadStates(Reader& reader, const Json& list, AnimatorController& controller) {
    if (list.empty()) {
        reader.Problem("states", "expected at least one state");
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string path = Reader::Index("states", i);
        const Json& entry = list[i];
        if (!entry.is_object()) {
            reader.Problem(path, "expected an object, found " + Reader::Describe(entry));
            continue;
        }
        reader.RejectUnknownKeys(
            entry, path,
            {"name", "length", "loop", "pose", "stride", "swing", "events", "clearsTriggers"});
        AnimatorController::State state;
        auto name = reader.String(entry, path, "name", true);
        auto length = reader.Number(entry, path, "length", true);
        // A state without a usable name or length is left out, so transitions that name it will be
        // reported too.
        if (!name || !length) {
            continue;
        }
        if (*name == "*") {
            reader.Problem(path + ".name",
                           "\"*\" means any state in transitions; pick another name");
            continue;
        }
        // Only the states before this one are in the controller yet, so the later of two equal
        // names is the one reported.
        if (controller.FindState(*name)) {
            reader.Problem(path + ".name", "a second state named \"" + *name + "\"");
            continue;
        }
        state.name = *name;
        state.length = *length;
        // The animator divides by the length and subtracts it once per loop, so with 0 the
        // division would be undefined and the loop count would run to its limit.
        if (!(*length > 0.0f)) {
            reader.Problem(path + ".length", "expected a clip length above 0 seconds, found " +
                                                 Reader::Describe(entry["length"]));
            state.length = 1.0f;  // keeps the state, so transitions to it report nothing more
        }
        // Clips loop unless told otherwise: one that plays once must say "loop": false.
        state.loop = reader.Bool(entry, path, "loop", false).value_or(true);
        // The pose comes first, since it decides whether "swing" is required or refused.
        ReadPose(reader, entry, path, controller, state);
        ReadSwing(reader, entry, path, state);
        if (const Json* events = reader.Array(entry, path, "events", false)) {
            for (std::size_t e = 0; e < events->size(); ++e) {
                std::string eventPath = Reader::Index(path + ".events", e);
                const Json& item = (*events)[e];
                if (!item.is_object()) {
                    reader.Problem(eventPath,
                                   "expected an object, found " + Reader::Describe(item));
                    continue;
                }
                reader.RejectUnknownKeys(item, eventPath, {"time", "operation"});
                auto time = reader.Number(item, eventPath, "time", true);
                auto operation = reader.String(item, eventPath, "operation", true);
                if (!time || !operation) {
                    continue;
                }
                // Both ends are allowed: in a clip of 0.6 s, 0 and 0.6 pass and 0.7 is reported.
                // An event at the very end fires as the clip reaches it.
                if (*time < 0.0f || *time > state.length) {
                    reader.Problem(eventPath + ".time",
                                   "expected a time from 0 to the clip length " +
                                       Reader::Describe(entry["length"]) + ", found " +
                                       Reader::Describe(item["time"]));
                    continue;
                }
                state.events.push_back({*time, *operation});
            }
            // The animator stops at the first event beyond the stretch it plays, so the list has
            // to be in rising time whatever the order in the file. The stable sort lets events at
            // the same time fire in file order.
            std::stable_sort(state.events.begin(), state.events.end(),
                             [](const auto& a, const auto& b) { return a.time < b.time; });
        }
        if (const Json* triggers = reader.Array(entry, path, "clearsTriggers", false)) {
            for (std::size_t t = 0; t < triggers->size(); ++t) {
                const Json& item = (*triggers)[t];
                // An item that is not a string skips the lookup, where get would throw, and ends
                // in the same message as an unknown name.
                auto index = item.is_string() ? controller.FindParameter(item.get<std::string>())
                                              : std::nullopt;
                if (!index || controller.parameters[*index].type !=
                                  AnimatorController::ParameterType::Trigger) {
                    reader.Problem(Reader::Index(path + ".clearsTriggers", t),
                                   "expected the name of a trigger parameter, found " +
                                       Reader::Describe(item));
                    continue;
                }
                state.clearsTriggers.push_back(*index);
            }
        }
        controller.states.push_back(std::move(state));
    }
}

std::optional<AnimatorController::Condition> ReadCondition(Reader& reader, const Json& entry,
                                                           const std::string& path,
                                                           const AnimatorController& controller) {
    using Test = AnimatorController::Test;
    using Type = AnimatorController::ParameterType;
    // Wherever an empty result is returned up to the end of the switch, a problem has been
    // reported, so the caller has only to drop the transition.
    if (!entry.is_object()) {
        reader.Problem(path, "expected an object, found " + Reader::Describe(entry));
        return std::nullopt;
    }
    reader.RejectUnknownKeys(entry, path, {"parameter", "greater", "less", "equals"});
    auto name = reader.String(entry, path, "parameter", true);
    if (!name) {
        return std::nullopt;
    }
    auto index = controller.FindParameter(*name);
    if (!index) {
        reader.Problem(path + ".parameter", "no parameter named \"" + *name + "\"");
        return std::nullopt;
    }
    AnimatorController::Condition condition;
    condition.parameter = *index;
    // Counts the comparison keys present, whatever their values. A condition with both "greater"
    // and "less" counts 2 and is refused: a range is written as two conditions of one transition,
    // which must both hold.
    const int comparisons = static_cast<int>(entry.contains("greater")) +
                            static_cast<int>(entry.contains("less")) +
                            static_cast<int>(entry.contains("equals"));
    switch (controller.parameters[*index].type) {
        case Type::Trigger:
            if (comparisons != 0) {
                reader.Problem(path, "\"" + *name + "\" is a trigger: give only \"parameter\"");
                return std::nullopt;
            }
            condition.test = Test::TriggerSet;
            return condition;
        case Type::Bool: {
            auto value = reader.Bool(entry, path, "equals", true);
            if (!value || comparisons != 1) {
                // A missing or mistyped "equals" was reported by Bool. Only a good one accompanied
                // by another comparison still needs a message.
                if (value) {
                    reader.Problem(path,
                                   "\"" + *name + "\" is a bool: compare it with \"equals\" only");
                }
                return std::nullopt;
            }
            condition.test = Test::BoolIs;
            condition.value = *value;
            return condition;
        }
        case Type::Float: {
            // A lone "equals" also counts as one comparison, so it has to be refused by name.
            if (comparisons != 1 || entry.contains("equals")) {
                reader.Problem(
                    path,
                    "\"" + *name + "\" is a float: give exactly one of \"greater\" or \"less\"");
                return std::nullopt;
            }
            bool greater = entry.contains("greater");
            // Exactly one of the two keys is present at this point, so Number can fail only on the
            // type of its value.
            auto threshold = reader.Number(entry, path, greater ? "greater" : "less", true);
            if (!threshold) {
                return std::nullopt;
            }
            condition.test = greater ? Test::Greater : Test::Less;
            condition.threshold = *threshold;
            return condition;
        }
    }
    // Not reached for the three parameter types, since each case above returns.
    return std::nullopt;
}

// Runs after the states, whose indexes it stores. A transition with a fault is still read to its
// end, with `ok` remembering the fault, so that all its problems show up in one run.
void ReadTransitions(Reader& reader, const Json& list, AnimatorController& controller) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string path = Reader::Index("transitions", i);
        const Json& entry = list[i];
        if (!entry.is_object()) {
            reader.Problem(path, "expected an object, found " + Reader::Describe(entry));
            continue;
        }
        reader.RejectUnknownKeys(entry, path, {"from", "to", "conditions", "onClipEnd"});
        auto from = reader.String(entry, path, "from", true);
        auto to = reader.String(entry, path, "to", true);
        AnimatorController::Transition transition;
        bool ok = from.has_value() && to.has_value();
        // An empty `from` in the stored transition stands for any state. A missing "from" leaves
        // it empty too, but then `ok` is already false and the transition is not kept.
        if (from && *from != "*") {
            transition.from = controller.FindState(*from);
            if (!transition.from) {
                reader.Problem(path + ".from",
                               "no state named \"" + *from + "\" (or \"*\" for any)");
                ok = false;
            }
        }
        if (to) {
            if (auto target = controller.FindState(*to)) {
                transition.to = *target;
            } else {
                reader.Problem(path + ".to", "no state named \"" + *to + "\"");
                ok = false;
            }
        }
        // Adds to the conditions and does not replace them: with both given, the clip must have
        // ended and each condition must hold.
        transition.onClipEnd = reader.Bool(entry, path, "onClipEnd", false).value_or(false);
        if (const Json* conditions = reader.Array(entry, path, "conditions", false)) {
            for (std::size_t c = 0; c < conditions->size(); ++c) {
                auto condition = ReadCondition(reader, (*conditions)[c],
                                               Reader::Index(path + ".conditions", c), controller);
                if (condition) {
                    transition.conditions.push_back(*condition);
                } else {
                    ok = false;
                }
            }
        }
        // With neither, the transition would hold on every step and its state would be left at
        // once. Testing `ok` first avoids a misleading message when conditions were given but
        // could not be read.
        if (ok && transition.conditions.empty() && !transition.onClipEnd) {
            reader.Problem(path, "a transition needs a condition or \"onClipEnd\": true");
            ok = false;
        }
        if (ok) {
            controller.transitions.push_back(std::move(transition));
        }
    }
    // Gives each state its own list of exits, so that a step looks only at transitions that can
    // apply. With transition 0 from any state and transition 1 from state 0, state 0 gets 0 and 1
    // and state 1 gets 0. The order of the file is kept, and it decides which exit wins.
    for (std::size_t t = 0; t < controller.transitions.size(); ++t) {
        const auto& from = controller.transitions[t].from;
        for (std::size_t s = 0; s < controller.states.size(); ++s) {
            if (!from || *from == s) {
                controller.states[s].exits.push_back(t);
            }
        }
    }
}

}  // namespace

std::shared_ptr<const AnimatorController> AnimatorController::Parse(
    std::string_view text, std::string_view source, std::vector<std::string>& problems) {
    Reader reader(source, problems);
    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& error) {
        // The parser counts the byte of the error from 1 and Position takes an offset from 0. The
        // test for 0 keeps the unsigned subtraction from wrapping round.
        problems.push_back(std::string(source) + ": malformed JSON at " +
                           Position(text, error.byte == 0 ? 0 : error.byte - 1) + ": " +
                           error.what());
        return nullptr;
    }
    // Valid JSON can still be a list or a bare value, and the lookups by key below need an object.
    if (!root.is_object()) {
        reader.Problem("(top level)", "expected an object, found " + Reader::Describe(root));
        return nullptr;
    }
    reader.RejectUnknownKeys(root, "(top level)",
                             {"parameters", "states", "transitions", "defaultState"});
    auto controller = std::make_shared<AnimatorController>();
    controller->source = std::string(source);
    // The empty path makes the problems name the bare key, such as "parameters". Parameters and
    // transitions may be left out, but states and the default state may not.
    if (const Json* list = reader.Array(root, "", "parameters", false)) {
        ReadParameters(reader, *list, *controller);
    }
    if (const Json* list = reader.Array(root, "", "states", true)) {
        ReadStates(reader, *list, *controller);
    }
    // Resolved once the states are in place. An empty state list therefore fails here as well,
    // since no name can match.
    if (auto name = reader.String(root, "", "defaultState", true)) {
        if (auto index = controller->FindState(*name)) {
            controller->defaultState = *index;
        } else {
            reader.Problem("defaultState", "no state named \"" + *name + "\"");
        }
    }
    if (const Json* list = reader.Array(root, "", "transitions", false)) {
        ReadTransitions(reader, *list, *controller);
    }
    // All or nothing: one problem anywhere withholds the whole controller. The animator relies on
    // this when it uses the stored indexes without checking them.
    if (reader.Failed()) {
        return nullptr;
    }
    return controller;
}

// Compares names exactly, including case, and returns the first match. During parsing it sees only
// the entries accepted so far, which is how duplicates are noticed.
std::optional<std::size_t> AnimatorController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == name) {
            return i;
        }
    }
    return std::nullopt;
}

// The index stays right for the life of the controller, because states are only ever appended
// while parsing and the finished object is handed out as const.
std::optional<std::size_t> AnimatorController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == name) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace pinfall
