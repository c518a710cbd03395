/*
 * Turns the catalog's component field descriptions into a Markdown table for people who write
 * scene data, and lists the numeric fields that lack a limit. Markdown makes one row per field,
 * with small helpers wording the value, range and run-time fate cells. Both entry points share one
 * test of what counts as a number and keep the catalog's order. Nothing is stored between calls.
 */
#include "scene/FieldRulesTable.h"

#include <cmath>
#include <cstdio>

namespace pinfall {

namespace {

// Decides which fields get a range cell and which UnboundedNumbers checks. Quat is left out, so a
// rotation's missing limits are not reported.
bool IsNumber(FieldKind kind) {
    return kind == FieldKind::Int || kind == FieldKind::Float || kind == FieldKind::Vec3 ||
           kind == FieldKind::Color;
}

std::string Number(double v) {
    char text[48];
    // Whole values print without exponent or decimals, so 1000000 stays 1000000 where %g would
    // give 1e+06. The 1e15 cap keeps the digits well within the buffer; larger values and
    // infinities go to %g.
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", v);
    } else {
        std::snprintf(text, sizeof text, "%g", v);
    }
    return text;
}

std::string ValueText(const FieldInfo& field) {
    std::string text;
    switch (field.kind) {
        case FieldKind::Bool:
            text = "true or false";
            break;
        case FieldKind::Int:
            text = "integer";
            break;
        case FieldKind::Float:
            text = "number";
            break;
        case FieldKind::String:
            text = "string";
            break;
        case FieldKind::Vec3:
            text = "[x, y, z]";
            break;
        case FieldKind::Quat:
            text = "Euler degrees [x, y, z]";
            break;
        case FieldKind::Color:
            text = "[r, g, b] or [r, g, b, a]";
            break;
        case FieldKind::Enum: {
            text = "one of";
            // The first name follows a space and later ones a comma, giving "one of Left, Center,
            // Right".
            const char* separator = " ";
            for (const auto& [name, value] : field.enumInfo->values) {
                text += separator + name;
                separator = ", ";
            }
            break;
        }
        case FieldKind::ObjectRef:
        case FieldKind::TransformRef:
            text = "object id";
            break;
        case FieldKind::ComponentRef:
            text = "id of an object with " + (field.targetName ? field.targetName() : "?");
            break;
        case FieldKind::MaterialRef:
            text = "material name";
            break;
    }
    // The prefix goes on last, so it works for every kind: a list of Float reads "list of number".
    return field.list ? "list of " + text : text;
}

std::string RangeText(const FieldLimits& limits) {
    if (limits.min && limits.max) {
        return Number(*limits.min) + " to " + Number(*limits.max) +
               (limits.why.empty() ? "" : " (" + limits.why + ")");
    }
    if (limits.min) {
        return "at least " + Number(*limits.min);
    }
    if (limits.max) {
        return "at most " + Number(*limits.max);
    }
    return "";
}

// "moved and destroyed at run time": what the game does to the field's object.
std::string FateText(RunTimeFate fate) {
    std::string text;
    for (const auto& [one, word] :
         {std::pair{RunTimeFate::Moved, "moved"}, std::pair{RunTimeFate::Hidden, "hidden"},
          std::pair{RunTimeFate::Destroyed, "destroyed"}}) {
        // Fates are tested one by one because a field may combine several; None matches nothing
        // and returns empty text, without the suffix.
        if (HasFate(fate, one)) {
            text += (text.empty() ? "" : " and ") + std::string(word);
        }
    }
    return text.empty() ? text : text + " at run time";
}

}  // namespace

std::string FieldRulesTable::Markdown(const Catalog& catalog) {
    std::string out =
        "| component | field | value | range | must be |\n"
        "|---|---|---|---|---|\n";
    for (const ComponentType* type : catalog.Types()) {
        if (!type->create) {
            continue;  // an abstract base: its fields appear with each class built on it
        }
        for (const FieldInfo& field : type->fields) {
            // Each part adds "; " only if something precedes it, so a required, hidden field reads
            // "set; hidden at run time".
            std::string rule;
            if (field.required) {
                rule = "set";
            }
            if (field.reference != nullptr) {
                rule += (rule.empty() ? "" : "; ") + field.reference->name;
            }
            if (field.fate != RunTimeFate::None) {
                rule += (rule.empty() ? "" : "; ") + FateText(field.fate);
            }
            if (field.writtenByTheGame) {
                rule += std::string(rule.empty() ? "" : "; ") +
                        "written by the game: only with \"started\"";
            }
            out += "| " + type->name + " | `" + field.name + "` | " + ValueText(field) + " | " +
                   (IsNumber(field.kind) ? RangeText(field.limits) : "") + " | " + rule + " |\n";
        }
    }
    return out;
}

// A number with just one limit is listed too. Unlike Markdown, this also visits abstract bases.
std::vector<std::string> FieldRulesTable::UnboundedNumbers(const Catalog& catalog) {
    std::vector<std::string> out;
    for (const ComponentType* type : catalog.Types()) {
        for (const FieldInfo& field : type->fields) {
            if (IsNumber(field.kind) && (!field.limits.min || !field.limits.max)) {
                out.push_back(type->name + "." + field.name);
            }
        }
    }
    return out;
}

}  // namespace pinfall
