/*
 * Keeps pointer events in time order and plays them into a Pointer as game time moves on. Poll
 * walks forward through the sorted list with next_, so the constructor and Add keep it sorted,
 * with events of equal time in the order they were given. Parse reads the text form line by line
 * and replaces its result only once the whole text has proved good.
 */
#include "engine/input/PointerTimeline.h"

#include "engine/core/TextEcho.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>

namespace pinfall {

PointerTimeline::PointerTimeline(std::vector<Event> events) : events_(std::move(events)) {
    // The sort is stable because a down and an up at the same time would mean something else if
    // they swapped places.
    std::stable_sort(events_.begin(), events_.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
}

void PointerTimeline::Add(double time, Action action, Vec2 position) {
    Event e{time, action, position};
    // The upper bound puts the new event behind those of the same time, which matches the stable
    // sort.
    auto at = std::upper_bound(events_.begin(), events_.end(), e,
                               [](const Event& a, const Event& b) { return a.time < b.time; });
    events_.insert(at, e);
}

void PointerTimeline::Poll(double now, Pointer& pointer) {
    // A hair of slack so an event at 0.5 s lands in the frame whose summed time is 0.4999….
    while (next_ < events_.size() && events_[next_].time <= now + 1e-9) {
        // One call plays as many events as have come due, so a long frame still delivers a press
        // and its release in order.
        const Event& e = events_[next_++];
        switch (e.action) {
            case Action::Down:
                pointer.Press(e.position);
                break;
            case Action::Move:
                pointer.MoveTo(e.position);
                break;
            case Action::Up:
                pointer.Release(e.position);
                break;
        }
    }
}

namespace {
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        // A carriage return counts as a space, so files with Windows line ends read the same. The
        // words are views into the line and last only as long as its text.
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) {
            ++i;
        }
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            ++i;
        }
        if (i > start) {
            words.push_back(line.substr(start, i - start));
        }
    }
    return words;
}

// A number that stays finite once it is kept as a float (1e39 is a double, but no float).
bool Number(std::string_view word, double& out) {
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    // The end check refuses a word with something after the number, such as 1.5s. from_chars also
    // accepts inf and nan, which the finite test turns away.
    return ec == std::errc() && end == word.data() + word.size() && std::isfinite(out) &&
           std::fabs(out) <= FLT_MAX;
}
// The largest float, as messages give it.
constexpr const char* kLargestText = "3.4e38";
}  // namespace

bool PointerTimeline::Parse(std::string_view text, PointerTimeline& out, std::string& error) {
    std::vector<Event> events;
    std::size_t lineNumber = 0;
    double lastTime = 0.0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline takes the rest of the text and leaves an empty view, which
        // ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Counted before blank lines and comments are skipped, so the number in a message matches
        // the one in an editor.
        ++lineNumber;
        // A comment may also follow an event on the same line.
        if (std::size_t hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        auto words = Words(line);
        if (words.empty()) {
            continue;
        }
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(lineNumber) + ": " + what;
            return false;
        };
        if (words.size() != 4) {
            return fail("expected 'TIME down|move|up X Y', found " + std::to_string(words.size()) +
                        " words");
        }
        double time;
        double x;
        double y;
        if (!Number(words[0], time) || time < 0.0) {
            return fail("the time " + TextEcho::Named(words[0]) +
                        " is not a number of seconds from 0 to " + kLargestText);
        }
        // Equal times are allowed, as for a press and a release at the same moment.
        if (time < lastTime) {
            return fail("the time " + TextEcho::Escaped(words[0]) +
                        " is earlier than the line before");
        }
        Action action;
        if (words[1] == "down") {
            action = Action::Down;
        } else if (words[1] == "move") {
            action = Action::Move;
        } else if (words[1] == "up") {
            action = Action::Up;
        } else {
            return fail("unknown action " + TextEcho::Named(words[1]) +
                        ", expected down, move or up");
        }
        if (!Number(words[2], x) || !Number(words[3], y)) {
            return fail("the position " +
                        TextEcho::Named(std::string(words[2]) + " " + std::string(words[3])) +
                        " is not two numbers of pixels from -" + kLargestText + " to " +
                        kLargestText);
        }
        lastTime = time;
        // Number has limited both values to what a float holds, so the casts cannot overflow.
        events.push_back({time, action, {static_cast<float>(x), static_cast<float>(y)}});
    }
    // The new timeline starts with next_ at 0, so it plays from its first event.
    out = PointerTimeline(std::move(events));
    return true;
}

}  // namespace pinfall
