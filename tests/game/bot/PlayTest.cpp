// Both bots on the real game: each plays two levels of its mode through the pointer (the
// camera, the ray casts, the panels), wins them and presses next in between.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "game/bot/AutoPlayer.h"
#include "game/bot/CrashBot.h"
#include "game/core/GameApplication.h"
#include "game/core/GameTest.h"

namespace {

// Frames of 1/60 s until the bot is done (at most `seconds`); the lines it printed, in order.
std::vector<std::string> Play(gametest::GameWorld& world, crumble::BotBase& bot, double seconds) {
    std::vector<std::string> lines;
    for (int i = 0; i < int(seconds * 60); ++i) {
        bool done = bot.Step(*world.engine);
        if (bot.LevelsPlayed() > int(lines.size())) lines.push_back(bot.LastLine());
        if (done) break;
        world.Frame();
    }
    return lines;
}

int Stars(const std::string& line) {
    size_t at = line.find(" stars ");
    return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + 7);
}

struct Restore {
    ~Restore() { eng::Input::Reset(); }
};

}  // namespace

TEST(BotsPlay, TheCrashBotPlaysEachLayoutsLineAndPressesNext) {
    Restore restore;
    gametest::GameWorld world;
    crumble::GameApplication::Instance();
    eng::Random::Seed(3);
    ASSERT_NE(world.engine->Scenes().LoadSceneNow("GameScene1"), nullptr);
    crumble::CrashBot::Settings s;
    s.levels = 2;
    s.out = nullptr;
    crumble::CrashBot bot(s);
    std::vector<std::string> lines = Play(world, bot, 60);
    ASSERT_EQ(lines.size(), 2u);
    // It plays each layout's stored line, which wins: at least one star.
    for (int n : {1, 2}) {
        const std::string& line = lines[size_t(n - 1)];
        std::string head = fmt::format("level {0} mode crash layout {0} taps ", n);
        EXPECT_EQ(line.rfind(head, 0), 0u) << line;
        EXPECT_GE(Stars(line), 1) << line;
    }
}

TEST(BotsPlay, TheStoneBotBreaksTheFirstTwoStagesForThreeStars) {
    Restore restore;
    gametest::GameWorld world;
    eng::Screen::SetSize(540, 960);
    eng::Random::Seed(1);
    world.engine->Scenes().LoadSceneNow("Application");
    crumble::AutoPlayer::Settings s;
    s.levels = 2;
    s.out = nullptr;
    crumble::AutoPlayer bot(s);
    std::vector<std::string> lines = Play(world, bot, 60);
    ASSERT_EQ(lines.size(), 2u);
    for (int n : {1, 2}) {
        const std::string& line = lines[size_t(n - 1)];
        std::string head = fmt::format("level {0} mode stone layout {0} taps ", n);
        EXPECT_EQ(line.rfind(head, 0), 0u) << line;
        EXPECT_EQ(Stars(line), 3) << line;
    }
}
