/*
 * Checks how the template tables turn text into keyed rows, and how lookups, lists and rebuilds
 * behave. The tests hand a text to SetSerializeCsv, where %-% separates rows and %^% separates
 * cells, and then read it back through Tem, Dic or Lis. Setting the text only marks the table as
 * not built; the first read, or a call to Serialize, does the parsing and logs its complaints.
 * Each template type has its own static table, so a new text replaces what an earlier one left
 * there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConfigFixture.h"
#include "engine/core/Log.h"
#include "game/config/GoldTemplate.h"
#include "game/config/LevelTemplate.h"
#include "game/config/SoundTemplate.h"
#include "game/config/StringTemplate.h"

using namespace crumble;

namespace {

using TemplateTableTest = ConfigTest;

// Keeps the order of the rows, so comparing the result checks the order of a list as well as its
// content.
std::vector<std::string> Keys(const std::vector<std::shared_ptr<StringTemplate>>& rows) {
    std::vector<std::string> keys;
    for (const auto& r : rows) keys.push_back(r->key);
    return keys;
}

// The first cell is the key and the second the price. In row b the price cell is "x", which reads
// as 0, and the row stays in the table.
TEST_F(TemplateTableTest, RowsFillByPositionAndIgnoreExtraCells) {
    GoldTemplate::SetSerializeCsv("a%^%1%-%b%^%x%-%c%^%5%^%extra%^%more");
    ASSERT_EQ(GoldTemplate::Dic().size(), 3u);
    EXPECT_EQ(GoldTemplate::Tem("a")->price, 1);
    EXPECT_EQ(GoldTemplate::Tem("b")->price, 0);  // not a number
    EXPECT_EQ(GoldTemplate::Tem("c")->price, 5);  // cells past the layout are dropped

    std::vector<std::string> order;
    for (const auto& [key, row] : GoldTemplate::Dic()) order.push_back(key);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
}

// The cells are key, clip path, delay, volume and loop flag. Number and bool cells lose their
// outer blanks, but text cells keep them. Volume is not clamped on loading: "1,000" becomes 1000
// and "-1" stays -1.
TEST_F(TemplateTableTest, MixedCellTypesInOneRow) {
    SoundTemplate::SetSerializeCsv(
        "Pop%^% Audio/pop %^% 0.5 %^%1,000%^% true %-%Hum%^%Audio/hum%^%x%^%-1%^%1");
    auto pop = SoundTemplate::Tem("Pop");
    ASSERT_TRUE(pop);
    EXPECT_EQ(pop->ClipPath, " Audio/pop ");  // text is verbatim
    EXPECT_FLOAT_EQ(pop->Delay, 0.5f);
    EXPECT_FLOAT_EQ(pop->volume, 1000.0f);
    EXPECT_TRUE(pop->IsLoop);
    auto hum = SoundTemplate::Tem("Hum");
    ASSERT_TRUE(hum);
    EXPECT_FLOAT_EQ(hum->Delay, 0.0f);
    EXPECT_FLOAT_EQ(hum->volume, -1.0f);
    EXPECT_FALSE(hum->IsLoop);  // "1" is not a bool
}

// Blanks, letter case and line breaks all count in a key. A line break right after a row separator
// belongs to the next key, so the last row is found as "\nb" and not as "b".
TEST_F(TemplateTableTest, KeysAreExactText) {
    StringTemplate::SetSerializeCsv(" a%^%blank%-%a%^%plain%-%Tips:noad%^%upper%-%\nb%^%newline");
    struct Case {
        std::string key;
        const char* text;  // nullptr: no row
    };
    const std::vector<Case> cases = {
        {" a", "blank"},        {"a", "plain"},     {"a ", nullptr}, {"Tips:noad", "upper"},
        {"tips:noad", nullptr}, {"\nb", "newline"}, {"b", nullptr},  {"", nullptr},
    };
    for (const auto& c : cases) {
        auto row = StringTemplate::Tem(c.key);
        if (c.text) {
            ASSERT_TRUE(row) << "key '" << c.key << "'";
            EXPECT_EQ(row->text, c.text);
        } else {
            EXPECT_FALSE(row) << "key '" << c.key << "'";
        }
    }
}

// Tem joins its parts with ':' and looks the result up as one key, so ("a:b", "c") and ("a", "b",
// "c") reach the same row. It matches whole keys only: ("a", "b") finds nothing, although "a:b:c"
// exists.
TEST_F(TemplateTableTest, MultiPartKeysJoinWithColons) {
    StringTemplate::SetSerializeCsv(
        "tips%^%t%-%tips:noad%^%n%-%tipsy:x%^%y%-%a:b:c%^%abc%-%stone:1%^%s1%-%True:0.5%^%tf");
    // Compares the pointers: both spellings must give the same row object, not just equal text.
    EXPECT_EQ(StringTemplate::Tem("tips", "noad"), StringTemplate::Tem("tips:noad"));
    EXPECT_EQ(StringTemplate::Tem("tips", "noad")->text, "n");
    EXPECT_EQ(StringTemplate::Tem("tips")->text, "t");  // the row keyed 'tips', not 'tips:noad'
    EXPECT_EQ(StringTemplate::Tem("a", "b", "c")->text, "abc");
    EXPECT_EQ(StringTemplate::Tem("a:b", "c")->text, "abc");
    EXPECT_FALSE(StringTemplate::Tem("a", "b"));
    EXPECT_EQ(StringTemplate::Tem("stone", 1)->text, "s1");  // numbers become text
    // A bool is written with a capital, so these parts make the key "True:0.5".
    EXPECT_EQ(StringTemplate::Tem(true, 0.5f)->text, "tf");
    EXPECT_EQ(StringTemplate::Tem(std::string("tips"), 'x').get(), nullptr);
}

// Lis joins its parts like Tem, then takes the row with exactly that key and the rows whose key
// goes on with ':'. So "tips" lists "tips:noad" but not "tipsy:x", and "tip" lists nothing.
// Without arguments it returns every row, in the order of the text.
TEST_F(TemplateTableTest, ListsByKeyPrefix) {
    StringTemplate::SetSerializeCsv(
        "tips%^%1%-%tips:noad%^%2%-%tipsy:x%^%3%-%notify:nextday%^%4%-%tips:a:b%^%5%-%:lead%^%6");
    struct Case {
        std::vector<std::string> keys;
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {{}, {"tips", "tips:noad", "tipsy:x", "notify:nextday", "tips:a:b", ":lead"}},
        {{"tips"}, {"tips", "tips:noad", "tips:a:b"}},
        {{"tips", "a"}, {"tips:a:b"}},
        {{"tips:a"}, {"tips:a:b"}},
        {{"tipsy"}, {"tipsy:x"}},
        {{"tip"}, {}},
        {{"notify", "nextday"}, {"notify:nextday"}},
        {{""}, {":lead"}},  // one empty key: the prefix ":"
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        // The number of arguments to Lis is fixed when the code compiles, so each key count needs
        // its own call. A case with three keys would need a new branch, because the default one
        // passes just the first two.
        switch (c.keys.size()) {
            case 0:
                got = Keys(StringTemplate::Lis());
                break;
            case 1:
                got = Keys(StringTemplate::Lis(c.keys[0]));
                break;
            default:
                got = Keys(StringTemplate::Lis(c.keys[0], c.keys[1]));
                break;
        }
        EXPECT_EQ(got, c.want) << "keys " << ::testing::PrintToString(c.keys);
    }
    EXPECT_EQ(Keys(StringTemplate::Lis("tips")).size(), 3u);
    // A new list every call: changing it leaves the table alone.
    auto all = StringTemplate::Lis();
    all.clear();
    EXPECT_EQ(StringTemplate::Lis().size(), 6u);
}

TEST_F(TemplateTableTest, NewTextRebuildsFromScratch) {
    GoldTemplate::SetSerializeCsv("a%^%1%-%shared%^%10");
    // Holding the old rows keeps them alive through the rebuild. That also makes the pointer
    // comparison below meaningful, since a new row cannot take the address of a live one.
    auto oldA = GoldTemplate::Tem("a");
    auto oldShared = GoldTemplate::Tem("shared");
    ASSERT_TRUE(oldA && oldShared);
    EXPECT_TRUE(GoldTemplate::sInitialized);

    GoldTemplate::SetSerializeCsv("b%^%2%-%shared%^%20");
    EXPECT_FALSE(GoldTemplate::sInitialized);  // built on the next use, not now
    EXPECT_FALSE(GoldTemplate::Tem("a"));
    EXPECT_EQ(GoldTemplate::Tem("b")->price, 2);
    EXPECT_EQ(GoldTemplate::Tem("shared")->price, 20);
    EXPECT_NE(GoldTemplate::Tem("shared"), oldShared);  // a rebuild makes new rows
    EXPECT_EQ(GoldTemplate::Dic().size(), 2u);
    // Rows somebody kept are the old objects, unchanged.
    EXPECT_EQ(oldA->price, 1);
    EXPECT_EQ(oldShared->price, 10);
}

// A row added through Dic is found by Tem at once. The lookup goes by the key given to Add; the
// row itself was never given one.
TEST_F(TemplateTableTest, DicIsTheTableItself) {
    GoldTemplate::SetSerializeCsv("a%^%1");
    EXPECT_EQ(&GoldTemplate::Dic(), &GoldTemplate::msData);
    GoldTemplate::Dic().Add("added", std::make_shared<GoldTemplate>());
    EXPECT_TRUE(GoldTemplate::Tem("added"));
}

// The same key in two tables leads to two unrelated rows, because each template type keeps its own
// store.
TEST_F(TemplateTableTest, TablesAreIndependent) {
    GoldTemplate::SetSerializeCsv("k%^%1");
    LevelTemplate::SetSerializeCsv("k%^%Layouts/K%^%7");
    EXPECT_EQ(GoldTemplate::Tem("k")->price, 1);
    EXPECT_EQ(LevelTemplate::Tem("k")->mapLayout, "Layouts/K");
    EXPECT_EQ(LevelTemplate::Tem("k")->rewardCoin, 7);
}

// Broken tables keep what they can and say what and where.
TEST_F(TemplateTableTest, ShortRowsKeepTheirCellsAndAreLogged) {
    // The capture has to exist before the first read of the table, since the complaints are logged
    // while the rows are built.
    eng::LogCapture log;
    // The second argument is the name used in the log lines. Without it the class name appears, as
    // in the tests below.
    LevelTemplate::SetSerializeCsv("a%^%L1%^%5%-%b%^%L2%-%c%-%d%^%L4%^%9%-%", "LevelTest");
    ASSERT_EQ(LevelTemplate::Dic().size(), 5u);
    EXPECT_EQ(LevelTemplate::Tem("b")->mapLayout, "L2");
    // A missing cell leaves its field at the default: 0 for a number, empty for text.
    EXPECT_EQ(LevelTemplate::Tem("b")->rewardCoin, 0);
    EXPECT_EQ(LevelTemplate::Tem("c")->mapLayout, "");
    EXPECT_EQ(LevelTemplate::Tem("d")->rewardCoin, 9);  // rows after a bad row still load
    EXPECT_TRUE(LevelTemplate::Tem(""));                // the trailing separator's empty row

    // Row numbers count from 1 over all rows of the text. The trailing separator adds a fifth,
    // empty row, so rows 2, 3 and 5 are short and the full rows 1 and 4 stay silent.
    ASSERT_EQ(log.Lines().size(), 3u) << ::testing::PrintToString(log.Lines());
    EXPECT_NE(log.Lines()[0].find("Table LevelTest row 2 (key 'b') has 2 of 3 cells"),
              std::string::npos);
    EXPECT_NE(log.Lines()[1].find("Table LevelTest row 3 (key 'c') has 1 of 3 cells"),
              std::string::npos);
    EXPECT_NE(log.Lines()[2].find("Table LevelTest row 5 (key '') has 1 of 3 cells"),
              std::string::npos);
}

// Empty text still splits into one empty piece, so the table gets one row with an empty key and a
// price of 0, logged as 1 of 2 cells.
TEST_F(TemplateTableTest, EmptyTextGivesOneEmptyRow) {
    eng::LogCapture log;
    GoldTemplate::SetSerializeCsv("");
    ASSERT_EQ(GoldTemplate::Dic().size(), 1u);
    EXPECT_EQ(GoldTemplate::Tem("")->price, 0);
    EXPECT_TRUE(log.Contains("Table GoldTemplate row 1 (key '') has 1 of 2 cells"));
}

// The later row is dropped whole, and its log line names both the dropped row and the one kept:
// row 3 repeats row 1, row 5 repeats row 2. Dropped rows still count in the numbering.
TEST_F(TemplateTableTest, DuplicateKeysKeepTheFirstRow) {
    eng::LogCapture log;
    GoldTemplate::SetSerializeCsv("a%^%1%-%b%^%2%-%a%^%3%-%c%^%4%-%b%^%5");
    ASSERT_EQ(GoldTemplate::Dic().size(), 3u);
    EXPECT_EQ(GoldTemplate::Tem("a")->price, 1);
    EXPECT_EQ(GoldTemplate::Tem("b")->price, 2);
    EXPECT_EQ(GoldTemplate::Tem("c")->price, 4);
    ASSERT_EQ(log.Lines().size(), 2u) << ::testing::PrintToString(log.Lines());
    EXPECT_NE(log.Lines()[0].find("Table GoldTemplate row 3: key 'a' repeats row 1"),
              std::string::npos);
    EXPECT_NE(log.Lines()[1].find("Table GoldTemplate row 5: key 'b' repeats row 2"),
              std::string::npos);
}

TEST_F(TemplateTableTest, LogLinesShowLineBreaksInKeys) {
    eng::LogCapture log;
    GoldTemplate::SetSerializeCsv("a%^%1%-%\na");
    // Nothing here reads the table, so it is built explicitly. The second row has one cell of two
    // and is logged, with the line break in its key written as a backslash and an n.
    GoldTemplate::Serialize();
    EXPECT_TRUE(log.Contains("row 2 (key '\\na')"));
}

}  // namespace
