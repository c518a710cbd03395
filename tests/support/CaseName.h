#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace pinfall::test {

// Names each case of a parametrised test after what its PrintTo says ("floor edge" becomes
// floor_edge), so that the names read as words and are the same in gtest and in CTest:
//   INSTANTIATE_TEST_SUITE_P(Walls, CodeMovedAgent, testing::Values(...), CaseName());
// Two cases that print alike make gtest refuse the suite, so each case must say what it is.
struct CaseName {
    template <class Param>
    std::string operator()(const testing::TestParamInfo<Param>& info) const {
        std::string name;
        bool gap = false;
        for (char c : testing::PrintToString(info.param)) {
            if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
                gap = true;
                continue;
            }
            if (gap && !name.empty()) {
                name += '_';
            }
            name += c;
            gap = false;
        }
        return name;
    }
};

}  // namespace pinfall::test
