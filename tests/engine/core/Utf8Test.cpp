// One UTF-8 decoder for the UI's text and the phone's strings: what is not a character becomes
// U+FFFD and the rest of the text survives.

#include <gtest/gtest.h>

#include "engine/core/Utf8.h"

TEST(Utf8, MalformedInputBecomesReplacementsAndTheRestSurvives) {
    constexpr char32_t R = eng::UTF8_REPLACEMENT;
    struct Case {
        const char* what;
        std::string in;
        std::u32string out;
    };
    // A complete but forbidden sequence gives one replacement however long it is, as with the
    // three-byte surrogate, while one cut off at the end gives one per byte. Some literals are
    // split because a hex escape takes in every hex digit that follows: "\x80b" would be read as a
    // single escape.
    const Case cases[] = {
        {"ascii", "ab", U"ab"},
        {"two, three and four bytes", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80",
         U"\u00E9\u4E2D\U0001F600"},
        {"a stray continuation byte",
         "a\x80"
         "b",
         {U'a', R, U'b'}},
        {"a sequence cut off at the end", "a\xE4\xB8", {U'a', R, R}},
        {"a lead byte followed by ascii",
         "\xC3"
         "a",
         {R, U'a'}},
        {"an overlong slash",
         "\xC0\xAF"
         "x",
         {R, U'x'}},
        {"an encoded surrogate", "\xED\xA0\x80", {R}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {R}},
        {"a byte no sequence starts with", "\xFF", {R}},
    };
    for (const auto& c : cases) EXPECT_EQ(eng::DecodeUtf8(c.in), c.out) << c.what;
}

TEST(Utf8, EncodingRoundTripsCharactersAndReplacesWhatIsNone) {
    std::string out;
    // One character for each encoded length, from one byte to four.
    for (char32_t cp : {U'a', char32_t(0xE9), char32_t(0x4E2D), char32_t(0x1F600)})
        eng::AppendUtf8(out, cp);
    EXPECT_EQ(eng::DecodeUtf8(out), U"a\u00E9\u4E2D\U0001F600");
    std::string bad;
    // A surrogate and the first value past U+10FFFF are not characters; each is written as U+FFFD,
    // which is EF BF BD in UTF-8.
    eng::AppendUtf8(bad, 0xD800);
    eng::AppendUtf8(bad, 0x110000);
    EXPECT_EQ(bad, "\xEF\xBF\xBD\xEF\xBF\xBD");
}
