#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pinfall {

// Puts text that came from outside (a scene file, an argument, a timeline, an object's name)
// into a message so that every byte shows: control characters, NUL and bytes that are not
// UTF-8 come out as escapes, so one bad byte can neither cut a report short nor hide what
// follows it.
class TextEcho {
  public:
    // `text` with control characters, NUL, DEL and invalid UTF-8 written as \n, \t, \r or
    // \xNN; a backslash is doubled only when something else was escaped, so plain text reads
    // as it is.
    static std::string Escaped(std::string_view text);
    // `text` in double quotes, escaped; at most `maxBytes` of it are shown ("…" marks a cut).
    // When anything was escaped or cut, the text's length in bytes follows: "a\x00b" (3 bytes).
    static std::string Quoted(std::string_view text, std::size_t maxBytes = 80);
    // As Quoted, in single quotes, for names and arguments inside a sentence.
    static std::string Named(std::string_view text, std::size_t maxBytes = 80);
    // True when Escaped would change nothing.
    static bool IsPlain(std::string_view text);
};

}  // namespace pinfall
