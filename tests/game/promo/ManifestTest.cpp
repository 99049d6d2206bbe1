// The manifest model: keys, defaults and types; which file names may touch the disk; the
// manifest URL of each channel; the weighted choice.

#include <gtest/gtest.h>

#include <map>

#include "game/promo/VXMoreGame.h"
#include "game/promo/VXMoreGameData.h"

using crumble::VX::MoreGameInfo;
using crumble::VX::VXApplication;
using crumble::VX::VXMoreGame;
using crumble::VX::VXMoreGameData;

TEST(MoreGameManifest, KeysAreExactAndAbsentOnesKeepTheirDefaults) {
    std::string error;
    std::vector<std::string> warnings;
    auto d = VXMoreGameData::Parse(R"({
        "timestamp": 1735000000123, "bundleId": "com.vudeve.crumble", "extra": [1, 2],
        "info": [
          { "bundleID": "a", "name": "Tower", "title": "Topple", "buttonText": "PLAY",
            "gif": "https://cdn.example.com/t.gif", "gifFileName": "t.gif",
            "gifHash": "0123456789ABCDEF0123456789ABCDEF", "url": "https://x/t", "priority": 3 },
          { "Name": "wrong case", "BundleId": "ignored" } ] })",
                                   error, &warnings);
    ASSERT_TRUE(d) << error;
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(d->timestamp, 1735000000123);
    EXPECT_TRUE(d->enable) << "absent enable means on";
    ASSERT_EQ(d->info.size(), 2u);
    const MoreGameInfo& a = d->info[0];
    EXPECT_EQ(a.name, "Tower");
    EXPECT_EQ(a.title, "Topple");
    EXPECT_EQ(a.buttonText, "PLAY");
    EXPECT_EQ(a.gifFileName, "t.gif");
    EXPECT_EQ(a.priority, 3);
    EXPECT_FALSE(a.Completed);
    const MoreGameInfo& b = d->info[1];
    EXPECT_EQ(b.name, "") << "keys are case-sensitive";
    EXPECT_EQ(b.priority, 1) << "an entry without priority weighs 1";

    auto empty = VXMoreGameData::Parse("{}", error);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->info.empty());
}

TEST(MoreGameManifest, BrokenBodiesAreRefusedAndBadFieldsWarned) {
    const std::string refused[] = {"", "not json", "[1, 2]", "\"text\"",
                                   R"({"info": {"name": "x"}})", R"({"info": [1]})",
                                   R"({"info": [{"name": "a"}, "b"]})", R"({"info": [)",
                                   // the reader sees the whole body, not the text up to a NUL
                                   std::string("{\"info\":[]}\0garbage", 19)};
    for (const std::string& body : refused) {
        std::string error;
        EXPECT_FALSE(VXMoreGameData::Parse(body, error)) << body;
        EXPECT_FALSE(error.empty()) << body;
    }
    std::string error;
    std::vector<std::string> warnings;
    auto d = VXMoreGameData::Parse(
        R"({"enable": "yes", "info": [{"name": 7, "priority": "3"}, {"priority": -4}, {"priority": 5.0},
                                      {"priority": 1e12}]})",
        error, &warnings);
    ASSERT_TRUE(d) << error;
    EXPECT_TRUE(d->enable);
    EXPECT_EQ(d->info[0].name, "");
    EXPECT_EQ(d->info[0].priority, 1);
    EXPECT_EQ(d->info[1].priority, 0) << "a negative weight counts as none";
    EXPECT_EQ(d->info[2].priority, 5);
    EXPECT_EQ(d->info[3].priority, 1) << "out of range keeps the default";
    EXPECT_EQ(warnings.size(), 5u);
}

TEST(MoreGameManifest, OnlyBareFileNamesMayBeWritten) {
    const std::map<std::string, bool> names = {{"preview.gif", true},
                                               {"Tower Tumble 2.gif", true},
                                               {".hidden.gif", true},
                                               {"", false},
                                               {".", false},
                                               {"..", false},
                                               {"../x.gif", false},
                                               {"a/b.gif", false},
                                               {"/etc/passwd", false},
                                               {"a\\b.gif", false},
                                               {"x..gif", false},
                                               {"C:evil.gif", false},
                                               {"new\nline.gif", false},
                                               {"Tower\xE5\xA1\x94.gif", true},
                                               // shows as "preview.gif" in a file list
                                               {"preview\xE2\x80\xAE"
                                                "fig.exe",
                                                false},
                                               {"\xE2\x81\xA6x.gif", false},
                                               {"\xE2\x80\x8Fx.gif", false},
                                               {"tab\tname.gif", false},
                                               {"del\x7F.gif", false},
                                               {"c1\xC2\x85.gif", false},
                                               {"bad\xFF.gif", false},
                                               {std::string(201, 'a'), false}};
    for (const auto& [name, ok] : names) {
        MoreGameInfo m;
        m.gifFileName = name;
        EXPECT_EQ(m.HasUsableFileName(), ok) << "'" << name << "'";
        EXPECT_EQ(m.GifLocalPath().empty(), !ok) << "'" << name << "'";
    }
}

TEST(MoreGameManifest, ManifestUrlOfEachChannel) {
    const std::string host = "https://cdn.example.com/moregame/";
    const std::pair<VXApplication::Channel, const char*> cases[] = {
        {VXApplication::Channel::ios_appstore, "ios_appstore"},
        {VXApplication::Channel::android_googleplay, "android_googleplay"},
        {VXApplication::Channel::oppo, "oppo"},
        {VXApplication::Channel::vivo, "vivo"},
        {VXApplication::Channel::m4399, "m4399"},
        {VXApplication::Channel::lumora, "lumora"},
        {VXApplication::Channel::oppo_mini, "oppo_mini"}};
    for (auto [channel, name] : cases)
        EXPECT_EQ(VXMoreGame::ManifestUrl(host, channel, "com.vudeve.crumble", false),
                  host + name + "/com.vudeve.crumble/moregame.json");
    EXPECT_FALSE(VXMoreGame::ManifestUrl(host, VXApplication::Channel::unknown, "p", false));
    EXPECT_EQ(VXMoreGame::ManifestUrl(host, VXApplication::Channel::unknown, "p", true),
              host + "editor/com.lumora.moregame/moregame.json");
}

TEST(MoreGameManifest, WeightedChoiceWalksCompleteEntriesInOrder) {
    VXMoreGameData d;
    d.info.resize(4);
    d.info[0].priority = 5;  // incomplete: never drawn
    d.info[1].priority = 1;
    d.info[2].priority = 3;
    d.info[3].priority = 0;
    d.info[1].Completed = d.info[2].Completed = d.info[3].Completed = true;
    // Every draw of [0, 4): one lands on entry 1, three on entry 2; entry 3 weighs nothing.
    std::map<std::size_t, int> hits;
    for (std::int64_t r = 0; r < 4; ++r) ++hits[VXMoreGame::ChooseEntry(d, r)];
    EXPECT_EQ(hits[1], 1);
    EXPECT_EQ(hits[2], 3);
    EXPECT_EQ(hits.size(), 2u);

    // Two complete entries of priority 0: nothing is picked, the manifest's first is taken.
    VXMoreGameData zero;
    zero.info.resize(3);
    zero.info[1].Completed = zero.info[2].Completed = true;
    zero.info[1].priority = zero.info[2].priority = 0;
    EXPECT_EQ(VXMoreGame::ChooseEntry(zero, 0), 0u);
}
