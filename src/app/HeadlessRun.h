#pragma once

#include <cstdint>
#include <optional>

#include "app/CommandLine.h"

namespace pinfall {

class PointerTimeline;
class Scene;

// Reads the --input timeline, if one was given, into `timeline`; 0, or the exit code after
// saying what is wrong with the file.
int ReadInputTimeline(const CommandLine& options, PointerTimeline& timeline);

// Lets `timeline`'s key, stick and size lines steer and resize `scene`'s screen as the window
// did.
void SteerFromTimeline(PointerTimeline& timeline, Scene& scene);

// The frames a run replaying `timeline` plays: its recorded frames up to `seconds` of their
// time (all of them without it), then fixed frames until `seconds`.
std::uint64_t TimelineFrameCount(const PointerTimeline& timeline, std::optional<double> seconds);
// The step of frame `frame` (from 0) of such a run: the recorded one, or the fixed frame time.
float TimelineFrameStep(const PointerTimeline& timeline, std::uint64_t frame);

// Runs the game without a window for the asked game seconds, as fast as the machine allows,
// at the fixed frame time; prints frames, game seconds and wall seconds. Returns the exit code.
int RunHeadless(const CommandLine& options);

}  // namespace pinfall
