#include "scene/ProblemList.h"

#include "engine/core/TextEcho.h"

namespace pinfall {

void ProblemList::Add(std::string line) {
    ++total_;
    if (lines_.size() < limit_) {
        // A byte a file brought in (a NUL in a key) shows as an escape, not as itself.
        lines_.push_back(TextEcho::IsPlain(line) ? std::move(line) : TextEcho::Escaped(line));
    }
}

std::vector<std::string> ProblemList::Lines() const {
    std::vector<std::string> out = lines_;
    if (total_ > lines_.size()) {
        out.push_back("\xE2\x80\xA6 and " + std::to_string(total_ - lines_.size()) + " more");
    }
    return out;
}

}  // namespace pinfall
