/*
 * Writes input to a text file in the form PointerTimeline::Parse reads. The public calls build
 * their lines from Write and WriteNumber, which share one sticky error, so callers need not check
 * each call: Close reports the first failure. Events should be recorded in time order, since Parse
 * refuses a time that goes back.
 */
#include "engine/input/TimelineRecorder.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace pinfall {

// Closes without reporting anything; call Close first to learn of a failed write.
TimelineRecorder::~TimelineRecorder() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

bool TimelineRecorder::Open(const std::string& path, std::string_view header, std::string& error) {
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) {
        error = "cannot write the recording " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    while (!header.empty()) {
        const std::size_t end = header.find('\n');
        Write("# ");
        Write(header.substr(0, end));
        Write("\n");
        header = end == std::string_view::npos ? std::string_view{} : header.substr(end + 1);
    }
    return true;
}

// Does nothing without an open file or after a failure, so the first error is the one kept.
void TimelineRecorder::Write(std::string_view text) {
    if (file_ == nullptr || writeError_ != 0) {
        return;
    }
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
        // Zero in writeError_ means no failure, so an unset errno is recorded as EIO.
        writeError_ = errno != 0 ? errno : EIO;
    }
}

void TimelineRecorder::WriteNumber(double value) {
    // Seventeen significant digits read back to the same double (the browser build's
    // library has no shortest form for doubles). The program keeps the C locale's point.
    char buffer[32];
    const int length = std::snprintf(buffer, sizeof buffer, "%.17g", value);
    Write({buffer, static_cast<std::size_t>(length)});
}

void TimelineRecorder::WriteNumber(float value) {
    char buffer[32];
    // to_chars adds no terminator, so the length comes from the returned pointer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    Write({buffer, static_cast<std::size_t>(result.ptr - buffer)});
}

void TimelineRecorder::Frame(float step) {
    Write("frame ");
    WriteNumber(step);
    Write("\n");
}

void TimelineRecorder::Pointer(double time, PointerTimeline::Action action, Vec2 at) {
    WriteNumber(time);
    Write(action == PointerTimeline::Action::Down   ? " down "
          : action == PointerTimeline::Action::Move ? " move "
                                                    : " up ");
    WriteNumber(at.x);
    Write(" ");
    WriteNumber(at.y);
    Write("\n");
}

void TimelineRecorder::Key(double time, SteeringDrag::Key key, bool down) {
    WriteNumber(time);
    Write(down ? " key-down " : " key-up ");
    Write(SteeringDrag::KeyName(key));
    Write("\n");
}

void TimelineRecorder::Stick(double time, Vec2 tilt) {
    WriteNumber(time);
    Write(" stick ");
    WriteNumber(tilt.x);
    Write(" ");
    WriteNumber(tilt.y);
    Write("\n");
}

void TimelineRecorder::Size(double time, int width, int height) {
    WriteNumber(time);
    Write(" size ");
    // An int would be ambiguous between the two overloads. As a double, 540 still prints as 540,
    // with no point, which the parser's whole-number check needs.
    WriteNumber(static_cast<double>(width));
    Write(" ");
    WriteNumber(static_cast<double>(height));
    Write("\n");
}

void TimelineRecorder::Flush() {
    if (file_ != nullptr && writeError_ == 0 && std::fflush(file_) != 0) {
        writeError_ = errno != 0 ? errno : EIO;
    }
}

bool TimelineRecorder::Close(std::string& error) {
    if (file_ == nullptr) {
        return true;
    }
    // Pushes out buffered text first, so that a failure there is noted before the stream goes.
    Flush();
    const bool closed = std::fclose(file_) == 0;
    // fclose ends the stream even when it fails, so the pointer is cleared either way; the
    // destructor then leaves it alone and a second Close returns true.
    file_ = nullptr;
    if (writeError_ == 0 && !closed) {
        writeError_ = errno != 0 ? errno : EIO;
    }
    if (writeError_ != 0) {
        error = "cannot write the recording " + path_ + ": " + std::strerror(writeError_);
        // Only a file of ours goes; a device given as the path (/dev/full) stays.
        std::error_code ignored;
        if (std::filesystem::is_regular_file(path_, ignored)) {
            std::filesystem::remove(path_, ignored);
        }
        return false;
    }
    return true;
}

}  // namespace pinfall
