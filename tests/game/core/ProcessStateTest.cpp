// The statics a run leaves changed are put back by the resets registered beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/core/ProcessState.h"
#include "game/config/ConfigManager.h"
#include "game/gameplay/crash/CrashScene.h"
#include "game/services/DateUtils.h"
#include "game/services/VXPrefsStore.h"
#include "game/ui/toolkit/GuiAtlas.h"

namespace {

using crumble::CrashScene;
using crumble::GuiAtlas;
using crumble::VX::DateUtils;

// A count of exactly 1 catches both a missing registration and a reset registered twice under the
// same name.
TEST(ProcessState, EveryGameStaticIsRegisteredOnce) {
    const std::vector<std::string> names = eng::RegisteredResets();
    for (const char* expected :
         {"GameApplication", "LoadingScene", "TolvaUtils", "Singleton<PoolManager>",
          "Singleton<GameManager>", "Sound2D", "Sound3D", "SampleSound2D", "VXApplication",
          "VXMoreGame", "VXUtils", "VXPrefsStore", "WaittingDialog::instance", "GuiAtlas::atlas",
          "ConfigManager", "DateUtils::sNow", "CrashScene::sEditorMode"}) {
        EXPECT_EQ(std::count(names.begin(), names.end(), expected), 1) << expected;
    }
}

// Gives each static a value that differs from its reset state, so a reset that does nothing fails
// the checks.
TEST(ProcessState, ResetPutsChangedStaticsBack) {
    CrashScene::sEditorMode = true;
    DateUtils::sNow = [] { return std::chrono::system_clock::time_point{}; };
    GuiAtlas::atlas[GuiAtlas::AtlasType::Game] = {};
    crumble::ConfigManager::sInitialized = true;

    eng::ResetProcessState();

    EXPECT_FALSE(CrashScene::sEditorMode);
    EXPECT_FALSE(DateUtils::sNow);
    EXPECT_TRUE(GuiAtlas::atlas.empty());
    // The tables are fetched anew on their next use, under whatever assets root is set then.
    EXPECT_FALSE(crumble::ConfigManager::sInitialized);
}

// Records the order of the test resets as decimal digits: the first makes 0 into 1, the second
// makes 1 into 12. The reverse order would give 21.
int sCalls = 0;

TEST(ProcessState, ResetsRunInTheOrderTheyRegistered) {
    // A static initialiser runs once per process, so repeating the test in the same run does not
    // register the pair again, which would add more digits.
    static const bool registered = [] {
        eng::RegisterReset("test: first", [] { sCalls = sCalls * 10 + 1; });
        eng::RegisterReset("test: second", [] { sCalls = sCalls * 10 + 2; });
        return true;
    }();
    ASSERT_TRUE(registered);
    // Cleared just before the reset, because earlier resets in the process may already have run
    // the two functions.
    sCalls = 0;
    eng::ResetProcessState();
    EXPECT_EQ(sCalls, 12);
    const auto names = eng::RegisteredResets();
    auto first = std::find(names.begin(), names.end(), "test: first");
    ASSERT_NE(first, names.end());
    // The next entry can be compared directly because the names are listed in the order of
    // registration.
    EXPECT_EQ(*(first + 1), "test: second");
}

}  // namespace
