// The engine's process-wide state: each static registers its reset beside itself, and every
// test binary runs the registered resets after each test.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/platform/AppInfo.h"

using namespace eng;

namespace {
int sTouched = 0;
ENG_REGISTER_RESET("ProcessStateTest::sTouched", [] { sTouched = 0; });
}  // namespace

TEST(EngineProcessState, TheEngineStaticsAreRegistered) {
    auto names = RegisteredResets();
    for (const char* what :
         {"Input", "Screen", "Random", "Prefs", "RemoteSettings", "Analytics", "AppInfo"}) {
        SCOPED_TRACE(what);
        EXPECT_EQ(std::count(names.begin(), names.end(), what), 1);
    }
}

TEST(EngineProcessState, ResetPutsInputScreenAndTheRandomSourceBack) {
    Screen::SetSize(100, 200);
    Screen::SetSafeInsets(10, 20);
    Input::SetMultiTouch(false);
    Input::QueuePointerDown({5, 6});
    Input::BeginFrame();
    ASSERT_TRUE(Input::PointerHeld());
    Random::Seed(3);
    AppInfo::SetIdentifier("com.example.other");

    ResetProcessState();
    EXPECT_EQ(Screen::Width(), 540);
    EXPECT_EQ(Screen::Height(), 960);
    Screen::Rect safe = Screen::SafeArea();
    EXPECT_EQ(safe.y, 0.f) << "no simulated notch left";
    EXPECT_EQ(safe.h, 960.f);
    EXPECT_FALSE(Input::PointerHeld()) << "a finger held in one test is not held in the next";
    EXPECT_TRUE(Input::MultiTouch());
    EXPECT_FALSE(Random::IsSeeded());
    EXPECT_EQ(AppInfo::Identifier(), AppInfo::DEFAULT_IDENTIFIER);
}

// Whichever of these two runs second sees the first one's change undone, in any order: the
// test binaries' support resets the registered state after every test.
TEST(EngineProcessState, BetweenTestsTheRegisteredResetsRunA) {
    EXPECT_EQ(sTouched, 0);
    sTouched = 1;
}

TEST(EngineProcessState, BetweenTestsTheRegisteredResetsRunB) {
    EXPECT_EQ(sTouched, 0);
    sTouched = 2;
}

// A program that forgot its start-up's call gets a message that names it, not a crash in the
// first scene lookup.
TEST(EngineProcessState, AnEngineWithoutItsPartsStopsAndSaysWhatToCall) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SetEngineParts({});
            Engine engine;
        },
        "InstallEngineParts");
}
