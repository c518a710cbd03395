/*
 * Copies printable ASCII and valid UTF-8 as they are and writes other bytes as escapes. Escaped,
 * Quoted and Named share AppendEscaped, and IsPlain first looks over the whole text to decide
 * whether backslashes must be doubled. The two functions therefore have to agree on which bytes
 * need an escape. The quoting forms also mark a cut and give the full length when something was
 * escaped or left out.
 */
#include "engine/core/TextEcho.h"

namespace pinfall {

namespace {

// The length of the valid UTF-8 sequence at `at`, or 0 when the byte there does not start
// one (overlong forms, surrogates and values above U+10FFFF are not valid).
std::size_t Utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned int min = 0;
    unsigned int value = 0;
    // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could only start overlong forms, and
    // leads above 0xF4 would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, min = 0x80, value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, min = 0x800, value = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, min = 0x10000, value = lead & 0x07u;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0u) != 0x80u) {
            return 0;
        }
        // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (byte(at + i) & 0x3Fu);
    }
    // The smallest value per length catches overlong forms: E0 80 80 gives 0, below 0x800. ED A0
    // 80 gives 0xD800, a surrogate.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    return length;
}

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// Appends `text` escaped, stopping before `maxBytes` of the original; returns the bytes used.
std::size_t AppendEscaped(std::string& out, std::string_view text, std::size_t maxBytes,
                          bool doubleBackslash) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::size_t i = 0;
    while (i < text.size() && i < maxBytes) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80 && !IsControl(c)) {
            // Without the doubling, a backslash and an n in the text would look the same as an
            // escaped newline.
            if (c == '\\' && doubleBackslash) {
                out += '\\';
            }
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (c >= 0x80) {
            const std::size_t length = Utf8Length(text, i);
            if (length != 0) {
                // A character is not split: with a limit of 80, three bytes starting at 78 would
                // end at 81, so the copy stops at 78.
                if (i + length > maxBytes) {
                    break;
                }
                out.append(text.substr(i, length));
                i += length;
                continue;
            }
        }
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += "\\x";
                // Two digits each time, so byte 0x1B reads \x1b and the text after it stays apart.
                out += kHex[c >> 4];
                out += kHex[c & 0x0Fu];
                break;
        }
        ++i;
    }
    return i;
}

std::string QuotedWith(char quote, std::string_view text, std::size_t maxBytes) {
    // Judged on the whole text, so a control byte beyond the cut still doubles backslashes and
    // adds the length.
    const bool plain = TextEcho::IsPlain(text);
    std::string out(1, quote);
    const std::size_t used = AppendEscaped(out, text, maxBytes, !plain);
    if (used < text.size()) {
        out += "\xE2\x80\xA6";
    }
    out += quote;
    if (!plain || used < text.size()) {
        out += " (" + std::to_string(text.size()) + (text.size() == 1 ? " byte)" : " bytes)");
    }
    return out;
}

}  // namespace

bool TextEcho::IsPlain(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (IsControl(c)) {
                return false;
            }
            ++i;
            continue;
        }
        const std::size_t length = Utf8Length(text, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string TextEcho::Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // The limit is the text's own length, so nothing is cut here.
    AppendEscaped(out, text, text.size(), !IsPlain(text));
    return out;
}

std::string TextEcho::Quoted(std::string_view text, std::size_t maxBytes) {
    return QuotedWith('"', text, maxBytes);
}

std::string TextEcho::Named(std::string_view text, std::size_t maxBytes) {
    return QuotedWith('\'', text, maxBytes);
}

}  // namespace pinfall
