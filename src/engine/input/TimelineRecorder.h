#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "engine/input/PointerTimeline.h"
#include "engine/input/SteeringDrag.h"
#include "platform/core/Math.h"

namespace pinfall {

// Writes a window's input as a timeline that a headless run replays to the same game: each
// frame's step, then what that frame saw (pointer presses, moves and releases, direction
// keys, the stick, the screen's size) at that frame's game time. Numbers are written so that
// they read back to the same bits: floats in their shortest form, times in 17 digits. The file is
// flushed once a frame, after the frame's input, so a run that stops on a fault leaves a recording
// that reaches the fault.
class TimelineRecorder {
  public:
    TimelineRecorder() = default;
    TimelineRecorder(const TimelineRecorder&) = delete;
    TimelineRecorder& operator=(const TimelineRecorder&) = delete;
    ~TimelineRecorder();

    // Creates (or empties) `path` and writes `header` as comment lines; false with `error`
    // saying why when it cannot.
    bool Open(const std::string& path, std::string_view header, std::string& error);
    bool IsOpen() const { return file_ != nullptr; }

    // A frame of `step` real seconds begins.
    void Frame(float step);
    void Pointer(double time, PointerTimeline::Action action, Vec2 at);
    void Key(double time, SteeringDrag::Key key, bool down);
    void Stick(double time, Vec2 tilt);
    void Size(double time, int width, int height);
    // Puts what the frame saw on disk.
    void Flush();
    // Closes the file; false with `error` (and the half-written file removed, if a regular
    // file) if any write failed.
    bool Close(std::string& error);

  private:
    void Write(std::string_view text);
    void WriteNumber(double value);
    void WriteNumber(float value);

    std::FILE* file_ = nullptr;
    std::string path_;
    int writeError_ = 0;  // errno of the first write that failed
};

}  // namespace pinfall
