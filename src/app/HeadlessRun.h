#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"

namespace pinfall {

class PointerTimeline;
class SaveKeeper;
class Scene;

// Reads the --input timeline, if one was given, into `timeline`; 0, or the exit code after
// saying what is wrong with the file.
int ReadInputTimeline(const CommandLine& options, PointerTimeline& timeline);

// Opens the --save file, if one was given, for `scene` (started, before its first frame)
// into `save`, continuing the game it holds; 0, or the exit code after saying why the save
// cannot be used. `levelHash` names the level played.
int OpenSaveForRun(const CommandLine& options, Scene& scene, const std::string& levelHash,
                   std::unique_ptr<SaveKeeper>& save);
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
