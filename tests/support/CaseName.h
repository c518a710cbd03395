#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>

namespace pinfall::test {

// Names each case of a parametrised test after what its PrintTo says ("floor edge" becomes
// floor_edge, -1 becomes minus_1), so that the names read as words and are the same in gtest
// and in CTest:
//   INSTANTIATE_TEST_SUITE_P(Walls, CodeMovedAgent, testing::Values(...), CaseName());
// Two cases that print alike make gtest refuse the suite, so each case must say what it is.
struct CaseName {
    template <class Param>
    std::string operator()(const testing::TestParamInfo<Param>& info) const {
        const std::string printed = testing::PrintToString(info.param);
        std::string name;
        bool gap = false;
        for (std::size_t i = 0; i < printed.size(); ++i) {
            const auto c = static_cast<unsigned char>(printed[i]);
            const bool minus = c == '-' && i + 1 < printed.size() &&
                               std::isdigit(static_cast<unsigned char>(printed[i + 1])) != 0;
            if (std::isalnum(c) == 0 && !minus) {
                gap = true;
                continue;
            }
            if (gap && !name.empty()) {
                name += '_';
            }
            name += minus ? std::string("minus_") : std::string(1, static_cast<char>(c));
            gap = false;
        }
        return name;
    }
};

}  // namespace pinfall::test
