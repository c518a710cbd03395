/*
 * Turns a text table into a SoundMap, one line for each game event. Read fetches the text from the
 * assets and hands it to Parse, which cuts each line into words, checks the fields from left to
 * right and stops at the first fault with a message that says where it is. Entries gather in a
 * local map that replaces the caller's only after the last line has passed, so a failed parse
 * leaves the caller's map as it was.
 */
#include "engine/audio/SoundMap.h"

#include <charconv>
#include <cmath>

#include "engine/core/TextEcho.h"
#include "platform/core/AssetStore.h"

namespace pinfall {

namespace {

constexpr std::array<std::string_view, 5> kFieldNames = {"event", "effect", "volume", "placement",
                                                         "gap"};
// The fields every line has; the last, the gap, may be left out.
constexpr std::size_t kRequiredFields = 4;

// A finite number read from all of `text`.
bool ParseNumber(std::string_view text, float& out) {
    // Read as a double (the browser build's library reads numbers no other way), then kept
    // only if it stays finite as a float.
    double read = 0.0;
    const auto [rest, status] = std::from_chars(text.data(), text.data() + text.size(), read);
    // from_chars stops at the first character it can't use, so "0.5x" reads as 0.5 with the x left
    // over and is refused here.
    if (status != std::errc() || rest != text.data() + text.size()) {
        return false;
    }
    out = static_cast<float>(read);
    // from_chars also accepts "inf" and "nan"; this turns them away, so the range checks in Parse
    // only meet ordinary numbers. By now `out` has been written even if the result is false.
    return std::isfinite(out);
}

bool IsBlank(char c) {
    // Counting the carriage return as blank lets files with Windows line endings parse the same
    // way.
    return c == ' ' || c == '\t' || c == '\r';
}

// The words of one line up to a comment, at most `room` of them (one more tells that there
// were too many).
std::size_t SplitWords(std::string_view line, std::array<std::string_view, 6>& words) {
    // A '#' cuts the line wherever it stands, even inside a word.
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
        line = line.substr(0, hash);
    }
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < line.size() && count < words.size()) {
        while (i < line.size() && IsBlank(line[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) {
            ++i;
        }
        // Blanks at the end of a line leave i equal to start, and no empty word is stored.
        if (i > start) {
            words[count++] = line.substr(start, i - start);
        }
    }
    return count;
}

}  // namespace

bool SoundMap::Parse(std::string_view text, std::string_view source, SoundMap& map,
                     std::string& error) {
    SoundMap read;
    std::array<bool, kGameEventKindCount> listed{};
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    // A final newline adds no extra line, and an empty text succeeds with no event set.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        // On a last line without a newline this steps past the end of the text, which ends the
        // loop.
        start = end + 1;
        ++lineNumber;
        const std::string where = std::string(source) + ":" + std::to_string(lineNumber) + ": ";
        // Takes the field's index from 0 but shows it from 1, and returns false so that a check
        // can report and leave in one statement.
        auto fail = [&](std::size_t field, const std::string& fault) {
            error = where + "field " + std::to_string(field + 1) + " (" +
                    std::string(kFieldNames[field]) + "): " + fault;
            return false;
        };
        // Blank and comment lines count towards this limit too.
        if (lineNumber > kMaxLines) {
            error = where + "more than " + std::to_string(kMaxLines) + " lines";
            return false;
        }
        if (line.size() > kMaxLineBytes) {
            error = where + "longer than " + std::to_string(kMaxLineBytes) + " bytes";
            return false;
        }
        std::array<std::string_view, 6> words;
        const std::size_t count = SplitWords(line, words);
        // Nothing but blanks or a comment.
        if (count == 0) {
            continue;
        }
        if (count < kRequiredFields) {
            // The number of words found is also the index of the first missing field: "event
            // effect" gives 2, reported as field 3, the volume.
            return fail(count, "missing (a line is: event effect volume placement [gap])");
        }
        if (count > kFieldNames.size()) {
            // SplitWords stores at most six words, so count is 6 here and words[5] is filled.
            error = where + "more than 5 fields: " + TextEcho::Named(words[5]) + " after the gap";
            return false;
        }
        const std::optional<GameEventKind> kind = FindGameEventKind(words[0]);
        if (!kind) {
            return fail(0, "no game event is called " + TextEcho::Named(words[0]));
        }
        const auto index = static_cast<std::size_t>(*kind);
        // A second line for the same event is an error, not an override.
        if (listed[index]) {
            return fail(0, TextEcho::Named(words[0]) + " is listed twice");
        }
        listed[index] = true;
        const std::optional<SoundEffect> effect = FindSoundEffect(words[1]);
        if (!effect) {
            return fail(1, "no sound effect is called " + TextEcho::Named(words[1]));
        }
        float volume = 0.0f;
        const std::string_view number = words[2];
        if (!ParseNumber(number, volume)) {
            return fail(2, TextEcho::Named(number) + " is not a number");
        }
        if (volume < 0.0f || volume > 1.0f) {
            return fail(2, TextEcho::Named(number) + " is not between 0 and 1");
        }
        bool placed = true;
        if (words[3] == "centre") {
            placed = false;
        } else if (words[3] != "placed") {
            return fail(3, TextEcho::Named(words[3]) + " is neither placed nor centre");
        }
        float gap = 0.0f;
        // Here count is 4 or 5; with 4 the gap stays 0.
        if (count > kRequiredFields) {
            if (!ParseNumber(words[4], gap)) {
                return fail(4, TextEcho::Named(words[4]) + " is not a number of seconds");
            }
            if (gap < 0.0f || gap > kMaxGapSeconds) {
                return fail(4, TextEcho::Named(words[4]) + " is not between 0 and 600 seconds");
            }
        }
        read.Set(*kind, Sound{*effect, volume, placed, gap});
    }
    map = read;
    return true;
}

bool SoundMap::Read(const AssetStore& assets, SoundMap& map, std::string& error) {
    const std::optional<std::string> text = assets.Read(kAssetPath);
    if (!text) {
        error =
            "the assets have no " + std::string(kAssetPath) + ", the sounds of the game's events";
        return false;
    }
    return Parse(*text, kAssetPath, map, error);
}

}  // namespace pinfall
