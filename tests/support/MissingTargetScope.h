#pragma once

#include <cstdio>
#include <string>

#include "engine/core/HookPlace.h"

namespace pinfall::test {

// Plays one test in the given mode for missing targets, with the skips said into a file of
// its own (read back by Said()); the build's mode, stderr and a fresh memory of what was
// said come back after it.
class MissingTargetScope {
  public:
    explicit MissingTargetScope(MissingTargetMode mode)
        : file_(std::tmpfile()),
          previousMode_(HookPlace::SetMissingTargetMode(mode)),
          previousFile_(HookPlace::SetSkipReports(file_)) {
        HookPlace::ForgetReportedSkips();
    }
    ~MissingTargetScope() {
        HookPlace::SetMissingTargetMode(previousMode_);
        HookPlace::SetSkipReports(previousFile_);
        HookPlace::ForgetReportedSkips();
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    MissingTargetScope(const MissingTargetScope&) = delete;
    MissingTargetScope& operator=(const MissingTargetScope&) = delete;

    // Everything said about skipped steps so far.
    std::string Said() const {
        std::string said;
        if (file_ == nullptr) {
            return said;
        }
        std::fflush(file_);
        std::rewind(file_);
        char block[512];
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, file_)) > 0;) {
            said.append(block, n);
        }
        return said;
    }

  private:
    std::FILE* file_;
    MissingTargetMode previousMode_;
    std::FILE* previousFile_;
};

}  // namespace pinfall::test
