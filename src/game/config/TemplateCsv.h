#pragma once
// The text format of the data tables. A table is one string: rows are separated by "%-%",
// cells within a row by "%^%". No quoting, no escaping, and line breaks are ordinary
// characters, so every character between two separators belongs to the cell.
//
// Shipped tables are written one row per line with an extra empty-ish last cell that
// swallows the line break: "key%^%a%^%b%^%<newline>%-%key2%^%...". Cells beyond a table's
// layout are ignored, so the line break never reaches a key or a field.

#include <string>
#include <string_view>
#include <vector>

namespace crumble::TemplateCsv {

inline constexpr std::string_view ROW_SEPARATOR = "%-%";
inline constexpr std::string_view CELL_SEPARATOR = "%^%";

// Splits at every occurrence of `separator`, keeping empty pieces: "" gives one empty piece,
// a separator at the end gives an empty last piece. The pieces view into `text`.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator);

// 32-bit signed decimal; blanks around it and one leading sign allowed. Anything else
// (fractions, overflow, junk) gives 0.
int ParseInt(std::string_view cell);
// Finite 32-bit float in the fixed table format: blanks around it, a leading sign, "." as
// the decimal point, an exponent, and "," group separators in the integer part ("1,250.5").
// Anything else (a decimal comma, inf, nan, out of range) gives 0. The format does not
// follow the device's number settings, so a table reads the same on every phone.
float ParseFloat(std::string_view cell);
// "True" or "False" in any letter case, blanks around it allowed; anything else is false.
bool ParseBool(std::string_view cell);

// One overload per cell type, so that a table's layout can be filled generically.
inline void ParseCell(std::string_view cell, std::string& out) {
    out.assign(cell);
}
inline void ParseCell(std::string_view cell, int& out) {
    out = ParseInt(cell);
}
inline void ParseCell(std::string_view cell, float& out) {
    out = ParseFloat(cell);
}
inline void ParseCell(std::string_view cell, bool& out) {
    out = ParseBool(cell);
}

}  // namespace crumble::TemplateCsv

namespace crumble::TemplateCsv {
// `text` in single quotes with line breaks and tabs escaped, for log lines about keys.
std::string Quoted(std::string_view text);
}  // namespace crumble::TemplateCsv
