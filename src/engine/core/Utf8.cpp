/*
 * Converts between UTF-8 bytes and code points, and neither direction ever fails: what is not a
 * character comes out as UTF8_REPLACEMENT. Decoding takes a sequence's length from its lead byte,
 * checks the bytes that follow, then checks the value. The two functions share no state.
 */
#include "engine/core/Utf8.h"

namespace eng {

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    // One byte yields at most one code point, so this is an upper bound.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80           ? 1
                     : (c >> 5) == 0x6  ? 2
                     : (c >> 4) == 0xE  ? 3
                     : (c >> 3) == 0x1E ? 4
                                        : 0;
        if (len == 0 || i + len > s.size()) {
            out.push_back(UTF8_REPLACEMENT);  // a stray or truncated byte
            ++i;
            continue;
        }
        // E2 82 AC keeps 2 from the lead byte, then becomes 0x82 and finally 0x20AC.
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (size_t k = 1; ok && k < len; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            ok = (cc >> 6) == 0x2;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(UTF8_REPLACEMENT);
            ++i;  // the next byte may start a character
            continue;
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static constexpr char32_t MIN[] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below MIN[2] = 0x80, so both bytes together give one replacement.
        bool character = cp >= MIN[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        out.push_back(character ? cp : UTF8_REPLACEMENT);
        i += len;
    }
    return out;
}

// The lead byte carries the top bits and each later byte six more.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = UTF8_REPLACEMENT;
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

}  // namespace eng
