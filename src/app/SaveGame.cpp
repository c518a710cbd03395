/*
 * Turns a SaveGame into JSON text and back. Write builds the text key by key; Read parses it,
 * checks the format name and version first, then reads the level, cash, lists and optional
 * settings through Fields, which checks each value's kind. The reading functions share one error
 * string, and a false result passes straight up to the caller. What is read goes into a local
 * SaveGame that replaces the caller's only at the end. LevelHash stands apart: SaveKeeper compares
 * its text to tell levels apart.
 */
#include "app/SaveGame.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/TextEcho.h"

namespace pinfall {

namespace {

using Json = nlohmann::json;

// "pinfall save": what the format key holds, so that another program's JSON is told apart.
constexpr const char* kFormatName = "pinfall save";
// A save nests three deep (the save, a list, an entry); anything much deeper is not one.
constexpr int kMaxNesting = 8;
// A missing quality keeps its default and still goes through this check, so the default in
// Settings must be one of these names. ReadSettings' message lists them by hand and has to change
// with them.
constexpr const char* kQualities[] = {"auto", "high", "medium", "low"};

// The float written as the shortest decimal that reads back as the same float, so that a
// wallet of 0.1 is saved as 0.1 and not as the double nearest to the float.
double Shortest(float value) {
    // Goes through text: the float 0.1 widened directly is 0.10000000149011612, but to_chars
    // writes it as 0.1, and reading that as a double gives the 0.1 that JSON then prints. If
    // to_chars fails, the widened value is returned.
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    double out = value;
    if (ec == std::errc()) {
        std::from_chars(text, end, out);
    }
    return out;
}

// What a JSON value is, for "expected a number, found a string".
std::string KindOf(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::boolean:
            return "true or false";
        default:
            return value.is_number() ? "the number " + value.dump() : "something else";
    }
}

// Reads the fields of one JSON object by name, collecting the first fault with its path.
class Fields {
  public:
    // Keeps references to the object and the error string, so both must outlive it. The error must
    // start empty, as Fail leaves a text already there alone.
    Fields(const Json& object, std::string path, std::string& error)
        : object_(object), path_(std::move(path)), error_(error) {}

    // Refuses any key not in `known`: an edited save's typo is a fault, not a default.
    bool OnlyKnown(std::initializer_list<const char*> known) {
        for (const auto& [key, value] : object_.items()) {
            bool found = false;
            for (const char* name : known) {
                found = found || key == name;
            }
            if (!found) {
                return Fail(Where(key) + ": no save has this key");
            }
        }
        return true;
    }
    const Json* Find(const char* key) const {
        const auto found = object_.find(key);
        return found == object_.end() ? nullptr : &*found;
    }
    // A key that must be there.
    const Json* Need(const char* key) {
        const Json* value = Find(key);
        if (value == nullptr) {
            Fail(Where(key) + ": missing");
        }
        return value;
    }
    // A missing key that is not needed leaves `out` alone and counts as success, so the caller's
    // default stands.
    bool Text(const char* key, std::string& out, bool needed = true) {
        const Json* value = needed ? Need(key) : Find(key);
        if (value == nullptr) {
            return !needed;
        }
        if (!value->is_string()) {
            return Fail(Where(key) + ": expected a string, found " + KindOf(*value));
        }
        out = value->get<std::string>();
        return true;
    }
    bool WholeNumber(const char* key, long long low, long long high, int& out, bool needed) {
        const Json* value = needed ? Need(key) : Find(key);
        if (value == nullptr) {
            return !needed;
        }
        // The kind is tested first because get<long long> throws on a string or a list. 70.0 is
        // refused too, as the parser keeps it as a floating-point number. An integer too large for
        // long long, such as 18446744073709551615, converts to -1 and falls below the lower bounds
        // of 0 and 1 used here.
        if (!value->is_number_integer() || value->get<long long>() < low ||
            value->get<long long>() > high) {
            return Fail(Where(key) + ": expected a whole number from " + std::to_string(low) +
                        " to " + std::to_string(high) + ", found " + KindOf(*value));
        }
        out = static_cast<int>(value->get<long long>());
        return true;
    }
    // An amount of money: a number that a float holds, not below 0.
    bool Amount(const char* key, float& out) {
        const Json* value = Need(key);
        if (value == nullptr) {
            return false;
        }
        // The -1 stands in for a value that is not a number, since get<double> throws on a string.
        // Writing the test as !(amount >= 0) makes NaN fail it as well, and the float is tested
        // because 1e39 fits a double but not a float.
        const double amount = value->is_number() ? value->get<double>() : -1.0;
        if (!value->is_number() || !(amount >= 0.0) || !std::isfinite(static_cast<float>(amount))) {
            return Fail(Where(key) + ": expected an amount of money (a number, 0 or more), found " +
                        KindOf(*value));
        }
        out = static_cast<float>(amount);
        return true;
    }
    // A list under `key` (an empty one when it is absent).
    const Json* List(const char* key) {
        // Null has two meanings to the caller: the key is absent, which is fine, or it holds
        // something other than a list, and then the error is set. Only the error tells them apart.
        const Json* value = Find(key);
        if (value != nullptr && !value->is_array()) {
            Fail(Where(key) + ": expected a list, found " + KindOf(*value));
            return nullptr;
        }
        return value;
    }
    std::string Where(const std::string& key) const {
        return path_.empty() ? key : path_ + "." + key;
    }
    bool Fail(const std::string& what) {
        if (error_.empty()) {
            error_ = what;
        }
        return false;
    }

  private:
    const Json& object_;
    std::string path_;
    std::string& error_;
};

// The object at `value`, or a fault naming `path`.
bool IsObject(const Json& value, const std::string& path, std::string& error) {
    if (!value.is_object()) {
        error = path + ": expected an object, found " + KindOf(value);
        return false;
    }
    return true;
}

// Appends entries in the list's order and stops at the first bad one; those before it stay in
// `progress`, which Read then discards. Repeated entries are not refused here. A bad kind in the
// third entry is reported as bought[2].kind.
bool ReadBought(const Json& list, SavedProgress& progress, std::string& error) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string path = "bought[" + std::to_string(i) + "]";
        if (!IsObject(list[i], path, error)) {
            return false;
        }
        Fields entry(list[i], path, error);
        SavedProgress::Purchase purchase;
        std::string kind;
        if (!entry.OnlyKnown({"zone", "kind"}) || !entry.Text("zone", purchase.zone) ||
            !entry.Text("kind", kind)) {
            return false;
        }
        const std::optional<SavedProgress::Kind> found = SavedProgress::FindKind(kind);
        if (!found) {
            return entry.Fail(entry.Where("kind") + ": " + TextEcho::Named(kind) +
                              " is not zone, upgrade or hire");
        }
        purchase.kind = *found;
        progress.bought.push_back(std::move(purchase));
    }
    return true;
}

bool ReadPaid(const Json& list, SavedProgress& progress, std::string& error) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string path = "paid[" + std::to_string(i) + "]";
        if (!IsObject(list[i], path, error)) {
            return false;
        }
        Fields entry(list[i], path, error);
        SavedProgress::Payment payment;
        if (!entry.OnlyKnown({"zone", "paid"}) || !entry.Text("zone", payment.zone) ||
            !entry.Amount("paid", payment.paid)) {
            return false;
        }
        progress.paid.push_back(std::move(payment));
    }
    return true;
}

// Each setting may be missing: {"musicVolume": 30} sets the music to 30 and leaves the effects at
// 70 and the quality at auto.
bool ReadSettings(const Json& value, SaveGame::Settings& settings, std::string& error) {
    if (!IsObject(value, "settings", error)) {
        return false;
    }
    Fields fields(value, "settings", error);
    if (!fields.OnlyKnown({"effectsVolume", "musicVolume", "quality"}) ||
        !fields.WholeNumber("effectsVolume", 0, 100, settings.effectsVolume, false) ||
        !fields.WholeNumber("musicVolume", 0, 100, settings.musicVolume, false) ||
        !fields.Text("quality", settings.quality, false)) {
        return false;
    }
    for (const char* quality : kQualities) {
        if (settings.quality == quality) {
            return true;
        }
    }
    return fields.Fail("settings.quality: " + TextEcho::Named(settings.quality) +
                       " is not auto, high, medium or low");
}

// The JSON of `bytes`, or false with what keeps it from being JSON at all.
bool Parse(std::string_view bytes, Json& out, std::string& error) {
    // Returning false from the callback only drops the value; the parser reads on and reports no
    // error. The flag remembers that this happened and has later values dropped too, so deeply
    // nested input builds no deep tree.
    bool tooDeep = false;
    const Json::parser_callback_t watchDepth = [&tooDeep](int depth, Json::parse_event_t, Json&) {
        tooDeep = tooDeep || depth > kMaxNesting;
        return !tooDeep;
    };
    try {
        out = Json::parse(bytes.begin(), bytes.end(), watchDepth);
    } catch (const Json::parse_error& e) {
        // The library counts bytes from 1 and places the end of input one past the last byte. The
        // 9 bytes {"level": fail at byte 10, and 10 > 9 means that the text ran out, not that a
        // character was wrong.
        if (e.byte > bytes.size()) {
            error = "the file ends in the middle of the save, after " +
                    std::to_string(bytes.size()) + " bytes: it is truncated";
        } else {
            std::string what = e.what();
            // "[json.exception.parse_error.101] parse error at line 1, column 2: ..."
            const std::size_t at = what.find("] ");
            what = at == std::string::npos ? what : what.substr(at + 2);
            error = "it is not a save: " + TextEcho::Escaped(what);
        }
        return false;
    }
    if (tooDeep) {
        error = "it is not a save: its lists and objects nest deeper than a save's";
        return false;
    }
    return true;
}

}  // namespace

std::string SaveGame::LevelHash(std::string_view sceneBytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : sceneBytes) {
        // Without the cast, a byte such as 0xE9 would be negative where char is signed, and its
        // extended sign would flip the upper bits, so the same scene would hash differently across
        // platforms.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char text[32];
    // Names are compared as text, so a change to this form would make existing saves count as
    // another level's.
    std::snprintf(text, sizeof text, "fnv1a-64:%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string SaveGame::Write() const {
    // Made as an array from the start: a default Json with nothing pushed would be written as
    // null, which List refuses, while this gives [].
    Json bought = Json::array();
    for (const SavedProgress::Purchase& purchase : progress.bought) {
        bought.push_back(
            {{"zone", purchase.zone}, {"kind", SavedProgress::KindName(purchase.kind)}});
    }
    Json paid = Json::array();
    for (const SavedProgress::Payment& payment : progress.paid) {
        paid.push_back({{"zone", payment.zone}, {"paid", Shortest(payment.paid)}});
    }
    // Keys in a fixed order, one a line, so that the same progress gives the same bytes.
    std::string text = "{\n";
    // The lines are put together by hand because a Json object would sort its keys by name. Only
    // the last goes without a comma.
    auto line = [&text](const char* key, const Json& value, bool last = false) {
        text += "  " + Json(key).dump() + ": " + value.dump() + (last ? "\n" : ",\n");
    };
    line("format", kFormatName);
    // Writes kVersion and not the `version` member, because the text is in the current format
    // whatever version was read.
    line("version", kVersion);
    line("level", level);
    line("cash", Shortest(progress.cash));
    line("bought", bought);
    line("paid", paid);
    line("settings",
         {{"effectsVolume", settings.effectsVolume},
          {"musicVolume", settings.musicVolume},
          {"quality", settings.quality}},
         true);
    return text + "}\n";
}

bool SaveGame::Read(std::string_view bytes, SaveGame& out, std::string& error) {
    // Cleared because Fail keeps a text already there, and because the lists below are judged by
    // whether the error is still empty.
    error.clear();
    if (bytes.empty()) {
        error = "the file is empty";
        return false;
    }
    Json root;
    if (!Parse(bytes, root, error)) {
        return false;
    }
    if (!root.is_object()) {
        error = "it is not a save: expected a JSON object, found " + KindOf(root);
        return false;
    }
    Fields fields(root, "", error);
    std::string format;
    if (!fields.Text("format", format)) {
        return false;
    }
    if (format != kFormatName) {
        return fields.Fail("format: " + TextEcho::Named(format) + " is not '" + kFormatName + "'");
    }
    SaveGame save;
    // The version first: a newer one may have changed anything else.
    if (!fields.WholeNumber("version", 1, 1000000, save.version, true)) {
        return false;
    }
    if (save.version > kVersion) {
        return fields.Fail("it is of save format version " + std::to_string(save.version) +
                           ", newer than this game reads (" + std::to_string(kVersion) +
                           " and older)");
    }
    if (!fields.OnlyKnown({"format", "version", "level", "cash", "bought", "paid", "settings"}) ||
        !fields.Text("level", save.level) || !fields.Amount("cash", save.progress.cash)) {
        return false;
    }
    const Json* bought = fields.List("bought");
    const Json* paid = fields.List("paid");
    // The error is looked at before the lists because a null one may mean a value of the wrong
    // kind as well as an absent key.
    if (!error.empty() || (bought != nullptr && !ReadBought(*bought, save.progress, error)) ||
        (paid != nullptr && !ReadPaid(*paid, save.progress, error))) {
        return false;
    }
    if (const Json* settings = fields.Find("settings");
        settings != nullptr && !ReadSettings(*settings, save.settings, error)) {
        return false;
    }
    out = std::move(save);
    return true;
}

}  // namespace pinfall
