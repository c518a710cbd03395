#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pinfall {

// The problems found in one scene file, one line each, kept up to a limit so that a badly
// broken file still gives a short, readable report ("… and N more").
class ProblemList {
  public:
    explicit ProblemList(std::size_t limit = 20) : limit_(limit) {}

    // Adds one problem line; beyond the limit it is only counted. Control bytes, NUL and
    // bytes that are not UTF-8 in it are kept as escapes (see TextEcho).
    void Add(std::string line);
    bool Empty() const { return total_ == 0; }
    std::size_t Total() const { return total_; }
    // The kept lines, followed by "… and N more" when some were dropped.
    std::vector<std::string> Lines() const;

  private:
    std::size_t limit_;
    std::size_t total_ = 0;
    std::vector<std::string> lines_;
};

}  // namespace pinfall
