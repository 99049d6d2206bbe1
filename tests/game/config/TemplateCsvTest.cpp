/*
 * Checks how TemplateCsv cuts config text into pieces and reads single cells as numbers and bools.
 * Each test walks a list of inputs with their expected results and prints the input on a mismatch,
 * so a new case is one more row. A cell that cannot be read is expected to come back as 0, 0.0 or
 * false, so the result alone does not tell a bad cell from a real zero.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "game/config/TemplateCsv.h"

using namespace crumble;

namespace {

// One more piece is expected than there are separators matched, which is why an empty text still
// gives one empty piece.
struct SplitCase {
    std::string text;
    std::string separator;
    std::vector<std::string> pieces;
};

TEST(TemplateCsv, SplitKeepsEveryPiece) {
    const std::vector<SplitCase> cases = {
        {"", "%-%", {""}},
        {"a", "%-%", {"a"}},
        {"a%-%b", "%-%", {"a", "b"}},
        {"a%-%", "%-%", {"a", ""}},  // trailing separator: empty last row
        {"%-%", "%-%", {"", ""}},
        {"a%-%%-%b", "%-%", {"a", "", "b"}},     // two in a row: empty piece between
        {"a%^%b%-%c", "%-%", {"a%^%b", "c"}},    // the cell separator is not a row separator
        {"a%-b%%-", "%-%", {"a%-b%%-"}},         // near misses are plain text
        {"%-%-%", "%-%", {"", "-%"}},            // scanning resumes after a match
        {"a\n%-%\nb ", "%-%", {"a\n", "\nb "}},  // line breaks and blanks belong to the cell
        {"k%^%%^%v%^%", "%^%", {"k", "", "v", ""}},
    };
    for (const auto& c : cases) {
        auto pieces = TemplateCsv::Split(c.text, c.separator);
        std::vector<std::string> got(pieces.begin(), pieces.end());
        EXPECT_EQ(got, c.pieces) << "text '" << c.text << "'";
    }
}

// Blanks around the number and one sign are accepted; after that the whole cell has to be decimal
// digits that fit an int. So "12a" gives 0 and not 12, and 2147483648, one past the top, gives 0
// instead of stopping at the maximum.
TEST(TemplateCsv, IntCells) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"1", 1},
        {" 42 ", 42},
        {"\t-3\r\n", -3},
        {"+7", 7},
        {"-0", 0},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", 0},
        {"-2147483649", 0},
        {"99999999999999999999", 0},
        {"1.0", 0},
        {"1e3", 0},
        {"1,000", 0},
        {"0x10", 0},
        {"abc", 0},
        {"", 0},
        {"   ", 0},
        {"+", 0},
        {"+-1", 0},
        {"- 1", 0},
        {"1 2", 0},
        {"12a", 0},
    };
    for (const auto& [cell, want] : cases)
        EXPECT_EQ(TemplateCsv::ParseInt(cell), want) << "'" << cell << "'";
}

// Commas are dropped only before the decimal point and only after a digit: "1,5" reads as 15,
// while ",5" and "1.5,0" give 0. A value beyond float range, such as 1e39, gives 0 and not
// infinity.
TEST(TemplateCsv, FloatCells) {
    const std::vector<std::pair<std::string, float>> cases = {
        {"0.5", 0.5f},       {" -1.25 ", -1.25f}, {"+2", 2.0f},
        {"1e3", 1000.0f},    {"1.5E-2", 0.015f},  {"-2.5e+1", -25.0f},
        {".5", 0.5f},        {"5.", 5.0f},        {"1,250.5", 1250.5f},
        {"1,000,000", 1e6f}, {"1,5", 15.0f},  // commas group digits
        {"3.4e38", 3.4e38f}, {"1.000,5", 0.0f},   {",5", 0.0f},
        {"1.5,0", 0.0f},  // no decimal comma
        {"inf", 0.0f},       {"-Infinity", 0.0f}, {"nan", 0.0f},
        {"1e39", 0.0f},      {"0x1p3", 0.0f},     {"", 0.0f},
        {"abc", 0.0f},       {"1.5f", 0.0f},      {"--1", 0.0f},
        {"+-1", 0.0f},       {"1 .5", 0.0f},      {"e5", 0.0f},
    };
    for (const auto& [cell, want] : cases)
        EXPECT_FLOAT_EQ(TemplateCsv::ParseFloat(cell), want) << "'" << cell << "'";
}

// Only the word true counts, in any letter case and with blanks around it, so "1" and "yes" are
// false.
TEST(TemplateCsv, BoolCells) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"True", true},     {"true", true},   {"TRUE", true},   {" true ", true},
        {"\ttRuE\n", true}, {"False", false}, {"false", false}, {"1", false},
        {"yes", false},     {"", false},      {"truee", false}, {"t rue", false},
    };
    for (const auto& [cell, want] : cases)
        EXPECT_EQ(TemplateCsv::ParseBool(cell), want) << "'" << cell << "'";
}

}  // namespace
