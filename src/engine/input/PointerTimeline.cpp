/*
 * Replays a time-ordered list of input events into a pointer, and reads such a list from text.
 * Parse turns each line into an event or a frame step and builds the timeline through the sorting
 * constructor; Poll then walks the events with the index next_, taking those that have come due.
 * Pointer events act on the pointer at once, while key and stick events only change the state of
 * steering_, which is applied once at the end of a Poll. SetSteering has to come before the first
 * Poll that meets a size event or starts a drag from keys or stick.
 */
#include "engine/input/PointerTimeline.h"

#include "engine/core/TextEcho.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/ui/Screen.h"

namespace pinfall {

// The sort is stable, so events with the same time keep the order they were given in: a down and
// an up both at 0.5 stay a down and an up.
PointerTimeline::PointerTimeline(std::vector<Event> events) : events_(std::move(events)) {
    std::stable_sort(events_.begin(), events_.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
}

// The event's key and size keep their defaults, so this form suits pointer and stick events.
void PointerTimeline::Add(double time, Action action, Vec2 position) {
    Add(Event{time, action, position});
}

// Inserts after the events of equal time, as the stable sort would. next_ is an index and does not
// move here, so an event added during a replay must not be earlier than the last one replayed.
void PointerTimeline::Add(const Event& e) {
    auto at = std::upper_bound(events_.begin(), events_.end(), e,
                               [](const Event& a, const Event& b) { return a.time < b.time; });
    events_.insert(at, e);
}

void PointerTimeline::SetSteering(const Screen* screen, float fullDragReferencePixels,
                                  std::function<void(int, int)> resize) {
    // Kept as a plain pointer and read at each Poll, so the screen must outlive the polling.
    screen_ = screen;
    steering_.SetFullDrag(fullDragReferencePixels);
    resize_ = std::move(resize);
}

void PointerTimeline::Poll(double now, Pointer& pointer) {
    // A hair of slack so an event at 0.5 s lands in the frame whose summed time is 0.4999….
    while (next_ < events_.size() && events_[next_].time <= now + 1e-9) {
        // next_ moves on before the event acts, so an event that throws is not met again by a
        // later Poll.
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
            case Action::KeyDown:
            case Action::KeyUp:
                // Only the key's state changes here. A key that goes down and up within one Poll
                // is already up when Apply looks, and starts no drag.
                steering_.SetKey(e.key, e.action == Action::KeyDown);
                break;
            case Action::Stick:
                steering_.SetStick(e.position);
                break;
            case Action::Size:
                if (!resize_) {
                    throw std::logic_error("a timeline's size line, but no screen to resize");
                }
                resize_(e.width, e.height);
                break;
        }
    }
    // Runs even when no event is due, because a steered drag is pressed on one Poll and moved on
    // later ones. It comes after the loop so that a pointer press of this frame holds the steering
    // off, and so that the size is read after any resize.
    steering_.Apply(pointer, screen_ != nullptr ? screen_->Width() : Screen::kDefaultWidth,
                    screen_ != nullptr ? screen_->Height() : Screen::kDefaultHeight);
}

namespace {
// The words are views into `line`, valid only as long as its text. A carriage return counts as a
// blank, so lines ending in CR LF read the same.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) {
            ++i;
        }
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            ++i;
        }
        // Trailing blanks leave `start` at the end of the line, which would otherwise add an empty
        // word.
        if (i > start) {
            words.push_back(line.substr(start, i - start));
        }
    }
    return words;
}

// A number that stays finite once it is kept as a float (1e39 is a double, but no float).
bool Number(std::string_view word, double& out) {
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    // The end check refuses a word with a tail, such as 1.5x. from_chars also accepts inf and nan,
    // which the finite check turns away.
    return ec == std::errc() && end == word.data() + word.size() && std::isfinite(out) &&
           std::fabs(out) <= FLT_MAX;
}
// A number kept as a float. The word is checked as from_chars checks it, then read straight
// into a float (correctly rounded), not through a double whose second rounding could move
// a recorded float off its bits.
bool FloatNumber(std::string_view word, float& out) {
    double checked = 0.0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), checked);
    if (ec != std::errc() || end != word.data() + word.size()) {
        return false;
    }
    // strtof needs a terminated string, which a view does not promise, hence the copy. It reads
    // the decimal point of the current C locale, so that must be a full stop.
    out = std::strtof(std::string(word).c_str(), nullptr);
    return std::isfinite(out);
}
// A whole number of pixels for a screen side.
bool Side(std::string_view word, int& out) {
    // Reading into an int stops at a point, so 540.0 leaves ".0" unread and is refused.
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size() && out >= 1 &&
           out <= PointerTimeline::kMaxScreenSide;
}
// The largest float, as messages give it.
constexpr const char* kLargestText = "3.4e38";
// The longest frame step a window takes (it never advances more than a third of a second).
constexpr float kMaxFrameStep = static_cast<float>(1.0 / 3.0);
}  // namespace

// Everything is gathered in locals, so a bad line leaves `out` as it was. Success replaces the
// whole of `out`, its steering and replay position included, so SetSteering belongs after Parse.
// Empty text gives an empty timeline and true.
bool PointerTimeline::Parse(std::string_view text, PointerTimeline& out, std::string& error) {
    std::vector<Event> events;
    std::vector<float> frameSteps;
    std::size_t lineNumber = 0;
    double lastTime = 0.0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Blank and comment lines count too, so that the number in an error matches the text.
        ++lineNumber;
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
        // Frame lines carry no time, so they are taken before the time is read. They leave
        // lastTime alone and may stand anywhere between events.
        if (words[0] == "frame") {
            float step = 0.0f;
            if (words.size() != 2) {
                return fail("expected 'frame SECONDS', found " + std::to_string(words.size()) +
                            " words");
            }
            if (!FloatNumber(words[1], step) || step < 0.0f || step > kMaxFrameStep) {
                return fail("the frame step " + TextEcho::Named(words[1]) +
                            " is not a number of seconds from 0 to 0.333");
            }
            frameSteps.push_back(step);
            continue;
        }
        if (words.size() < 2) {
            return fail("expected 'TIME down|move|up X Y', found 1 word");
        }
        double time;
        // A failed read may leave `time` unset; the || then stops before looking at it.
        if (!Number(words[0], time) || time < 0.0) {
            return fail("the time " + TextEcho::Named(words[0]) +
                        " is not a number of seconds from 0 to " + kLargestText);
        }
        // Equal times pass: after 0.6, another 0.6 is taken and 0.5 refused. The events are
        // therefore in order already when the constructor sorts them.
        if (time < lastTime) {
            return fail("the time " + TextEcho::Escaped(words[0]) +
                        " is earlier than the line before");
        }
        Event event{time, Action::Down, {}};
        const std::string_view action = words[1];
        const bool pointerAction = action == "down" || action == "move" || action == "up";
        if (pointerAction) {
            event.action = action == "down"   ? Action::Down
                           : action == "move" ? Action::Move
                                              : Action::Up;
            // The count is checked before words[2] and words[3] are touched, since indexing the
            // vector checks nothing.
            if (words.size() != 4) {
                return fail("expected 'TIME down|move|up X Y', found " +
                            std::to_string(words.size()) + " words");
            }
            if (!FloatNumber(words[2], event.position.x) ||
                !FloatNumber(words[3], event.position.y)) {
                return fail("the position " +
                            TextEcho::Named(std::string(words[2]) + " " + std::string(words[3])) +
                            " is not two numbers of pixels from -" + kLargestText + " to " +
                            kLargestText);
            }
        } else if (action == "key-down" || action == "key-up") {
            event.action = action == "key-down" ? Action::KeyDown : Action::KeyUp;
            if (words.size() != 3) {
                return fail("expected 'TIME key-down|key-up KEY', found " +
                            std::to_string(words.size()) + " words");
            }
            if (!SteeringDrag::KeyNamed(words[2], event.key)) {
                return fail("unknown key " + TextEcho::Named(words[2]) +
                            ", expected w, a, s, d, left, right, up or down");
            }
        } else if (action == "stick") {
            event.action = Action::Stick;
            if (words.size() != 4) {
                return fail("expected 'TIME stick X Y', found " + std::to_string(words.size()) +
                            " words");
            }
            // Each axis is bounded by itself, so a tilt of 1 1, about 1.41 long, is accepted;
            // SteeringDrag::Direction caps its length at 1.
            if (!FloatNumber(words[2], event.position.x) ||
                !FloatNumber(words[3], event.position.y) || std::fabs(event.position.x) > 1.0f ||
                std::fabs(event.position.y) > 1.0f) {
                return fail("the stick's tilt " +
                            TextEcho::Named(std::string(words[2]) + " " + std::string(words[3])) +
                            " is not two numbers from -1 to 1");
            }
        } else if (action == "size") {
            event.action = Action::Size;
            if (words.size() != 4) {
                return fail("expected 'TIME size WIDTH HEIGHT', found " +
                            std::to_string(words.size()) + " words");
            }
            if (!Side(words[2], event.width) || !Side(words[3], event.height)) {
                return fail("the size " +
                            TextEcho::Named(std::string(words[2]) + " " + std::string(words[3])) +
                            " is not two whole numbers of pixels from 1 to " +
                            std::to_string(kMaxScreenSide));
            }
        } else {
            return fail("unknown action " + TextEcho::Named(action) +
                        ", expected down, move, up, key-down, key-up, stick, size or frame");
        }
        lastTime = time;
        events.push_back(event);
    }
    out = PointerTimeline(std::move(events));
    // Set after the assignment above, which replaces this member along with the rest.
    out.frameSteps_ = std::move(frameSteps);
    return true;
}

}  // namespace pinfall
