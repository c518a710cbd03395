/*
 * Hands text to stdio by its length; neither method flushes, so an abrupt exit must flush first.
 */
#include "app/Console.h"

namespace pinfall {

void Console::Print(std::FILE* to, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), to);
}

void Console::Line(std::FILE* to, std::string_view text) {
    Print(to, text);
    std::fputc('\n', to);
}

}  // namespace pinfall
