/*
 * Turns the raw text of table cells into values without using the locale or throwing on bad input.
 * Numbers are trimmed, stripped of their sign and then parsed to the last character; a cell that
 * does not fit as a whole reads as zero. Splitting returns views into the caller's text, while
 * quoting builds a new string.
 */
#include "game/config/TemplateCsv.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace crumble::TemplateCsv {
namespace {

bool IsBlank(char c) {
    // The range from tab to carriage return also covers line feed, so a "\r" left at the end of a
    // line is trimmed away.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

// The pieces point into the given text, which must outlive them. Empty pieces are kept: "a,,b"
// gives "a", "" and "b", and an empty text gives one empty piece, so column positions never shift.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

// "-12" gives -12, while "12x", "1.5" and "- 5" give 0. Values outside the 32-bit range also give
// 0 rather than being clamped.
int ParseInt(std::string_view cell) {
    std::string_view s = Trim(cell);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || !IsDigit(s.front())) return 0;
    // Parse the magnitude wide so that INT32_MIN, whose magnitude does not fit, still reads.
    std::int64_t magnitude = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    if (ec != std::errc() || end != s.data() + s.size()) return 0;
    std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return 0;
    return static_cast<int>(value);
}

// "-1,234.5" is rebuilt as "-1234.5" before parsing. A comma after the decimal point is copied as
// it is, stops the parser early and makes the result 0.
float ParseFloat(std::string_view cell) {
    std::string_view s = Trim(cell);
    std::string number;
    number.reserve(s.size());
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        if (s.front() == '-') number.push_back('-');
        s.remove_prefix(1);
    }
    // Requiring a digit or a point here keeps out a second sign and the words "inf" and "nan",
    // which from_chars would accept.
    if (s.empty() || !(IsDigit(s.front()) || s.front() == '.')) return 0.0f;
    // Group separators may follow any digit of the integer part; they carry no value.
    size_t i = 0;
    for (; i < s.size() && (IsDigit(s[i]) || (s[i] == ',' && i > 0)); ++i) {
        if (s[i] != ',') number.push_back(s[i]);
    }
    number.append(s.substr(i));
    float value = 0.0f;
    const char* first = number.data();
    const char* last = first + number.size();
    auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec != std::errc() || end != last || !std::isfinite(value)) return 0.0f;
    return value;
}

bool ParseBool(std::string_view cell) {
    return EqualsIgnoreCase(Trim(cell), "true");
}

}  // namespace crumble::TemplateCsv

namespace crumble::TemplateCsv {
// Writes line breaks and tabs as visible escapes so that the quoted text stays on one line; other
// characters pass unchanged.
std::string Quoted(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out.push_back(c);
        }
    }
    out.push_back('\'');
    return out;
}
}  // namespace crumble::TemplateCsv
