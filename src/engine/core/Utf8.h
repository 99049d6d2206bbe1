#pragma once
// UTF-8 for text from files, the network and the phone's side: malformed input (stray or
// truncated bytes, overlong forms, surrogates, values past U+10FFFF) becomes U+FFFD and
// decoding goes on.

#include <string>
#include <string_view>

namespace eng {

inline constexpr char32_t UTF8_REPLACEMENT = 0xFFFD;

std::u32string DecodeUtf8(std::string_view text);
// Appends one code point (U+FFFD for one that is not a character).
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace eng
