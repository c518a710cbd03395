#pragma once

#include <cstdio>
#include <string_view>

namespace pinfall {

// Prints the program's messages whole: by length, so a NUL inside cannot cut one short.
class Console {
  public:
    static void Print(std::FILE* to, std::string_view text);
    // `text` and a line end.
    static void Line(std::FILE* to, std::string_view text);
};

}  // namespace pinfall
