#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/FigurePose.h"

namespace pinfall {

// The data of one figure's animation controller, read from a JSON file under
// assets/animation/ (the format is in docs/animation-format.md). Immutable once parsed and
// shared by every figure that uses the same file.
struct AnimatorController {
    // What a parameter holds.
    enum class ParameterType { Float, Bool, Trigger };

    // A named value the game sets and the transitions read.
    struct Parameter {
        std::string name;
        ParameterType type = ParameterType::Float;
        float defaultFloat = 0.0f;
        bool defaultBool = false;
    };

    // A marked moment of a clip that calls a named operation on the figure's object.
    struct Event {
        float time = 0.0f;  // seconds from the clip's start, within [0, length]
        std::string operation;
    };

    // One clip the figure can be in.
    struct State {
        std::string name;
        // What the renderer draws the figure as: the file's "pose", or the state's own name
        // when that is a pose's name.
        FigurePose pose = FigurePose::Idle;
        // The float parameter (index into `parameters`) whose value, 0 to 1, sets how far the
        // figure strides in this state; none: it stands.
        std::optional<std::size_t> stride;
        float length = 1.0f;  // seconds, above 0
        bool loop = true;
        std::vector<Event> events;  // sorted by time
        // Triggers this state swallows while it plays (indices into `parameters`), so that a
        // trigger the game keeps setting until the clip's event does not replay the clip.
        std::vector<std::size_t> clearsTriggers;
        // How a Throw state swings the arm, sorted by time; every Throw state has one and no
        // other state does.
        std::vector<SwingKey> swing;
        // Indices into `transitions` that may leave this state (its own and the any-state
        // ones), in file order.
        std::vector<std::size_t> exits;
    };

    // How a condition compares its parameter.
    enum class Test { TriggerSet, BoolIs, Greater, Less };

    // One test of a transition; all of a transition's conditions must hold.
    struct Condition {
        std::size_t parameter = 0;  // index into `parameters`
        Test test = Test::TriggerSet;
        float threshold = 0.0f;  // Greater, Less
        bool value = true;       // BoolIs
    };

    // A way from one state (or from any state) to another. An any-state transition never
    // leads from its target state into itself.
    struct Transition {
        std::optional<std::size_t> from;  // empty: from any state
        std::size_t to = 0;
        std::vector<Condition> conditions;
        // Also requires the current clip to have played to its end once since it was entered.
        bool onClipEnd = false;
    };

    std::string source;  // the asset path it was read from, for messages
    std::vector<Parameter> parameters;
    std::vector<State> states;
    std::vector<Transition> transitions;
    std::size_t defaultState = 0;

    // Reads a controller file. On failure returns null and appends one line per problem to
    // `problems`, each naming `source`, the JSON path and what was expected.
    static std::shared_ptr<const AnimatorController> Parse(std::string_view text,
                                                           std::string_view source,
                                                           std::vector<std::string>& problems);

    // The index of the named parameter or state, or nothing.
    std::optional<std::size_t> FindParameter(std::string_view name) const;
    std::optional<std::size_t> FindState(std::string_view name) const;
};

}  // namespace pinfall
