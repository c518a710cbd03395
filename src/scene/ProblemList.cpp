#include "scene/ProblemList.h"

namespace pinfall {

void ProblemList::Add(std::string line) {
    ++total_;
    if (lines_.size() < limit_) {
        lines_.push_back(std::move(line));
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
