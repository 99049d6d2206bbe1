/*
 * Checks calls by method name, posted messages and routines by stepping an Engine by hand. The
 * component registers its methods under strings for the first two, while its routine records a
 * word after each wait. Time moves only through Step, so a test states delays as a number of
 * frames and the results do not depend on the speed of the machine.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "support/TestComponents.h"

using namespace eng;

namespace {
class InvokeCounter : public Component {
    ENG_COMPONENT(InvokeCounter)
public:
    int ticks = 0;
    std::string lastArg;
    std::vector<std::string> steps;
    InvokeCounter() {
        RegisterMethod("Tick", [this] { ++ticks; });
        RegisterMethod("Receive", [this](const std::string& s) { lastArg = s; });
    }
    Routine Walk() {
        steps.push_back("begin");
        co_await NextFrame{};
        steps.push_back("frame");
        co_await WaitSeconds{0.5};
        steps.push_back("half");
        co_await WaitRealSeconds{0.5};
        steps.push_back("real");
        co_await EndOfFrame{};
        steps.push_back("end");
    }
};

class InvokeTest : public ::testing::Test {
protected:
    Engine engine;
    // Members are initialized in order of declaration, so engine must stay above this line: the
    // object is created inside it.
    InvokeCounter* counter = SceneObject::Create("Counter")->AddComponent<InvokeCounter>();
    void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) engine.Step(dt);
    }
};
}  // namespace

TEST_F(InvokeTest, DelayedAndRepeatingInvocationsByName) {
    counter->Invoke("Tick", 0.25f);
    EXPECT_TRUE(counter->IsInvoking("Tick"));
    // Two frames reach 0.2, short of the 0.25 delay; the third reaches 0.3 and fires.
    Frames(2);
    EXPECT_EQ(counter->ticks, 0);
    Frames(1);
    EXPECT_EQ(counter->ticks, 1);
    EXPECT_FALSE(counter->IsInvoking("Tick"));

    counter->InvokeRepeating("Tick", 0, 0.2f);
    Frames(10);  // one second: at 0, 0.2, ..., 0.8 (and 1.0 within rounding)
    // One tick is left from the first part, and the calls at 0, 0.2, 0.4, 0.6 and 0.8 add five.
    EXPECT_GE(counter->ticks, 1 + 5);
    counter->CancelInvoke("Tick");
    int before = counter->ticks;
    Frames(5);
    EXPECT_EQ(counter->ticks, before);
}

TEST_F(InvokeTest, InvocationsFollowGameTimeAndStopWithTheTimeScale) {
    engine.Clock().timeScale = 0;
    counter->Invoke("Tick", 0.1f);
    Frames(10);
    EXPECT_EQ(counter->ticks, 0);
    engine.Clock().timeScale = 1;
    // 0.1f is slightly larger than the double 0.1, so one frame could fall just short of the
    // delay; two cannot.
    Frames(2);
    EXPECT_EQ(counter->ticks, 1);
}

TEST_F(InvokeTest, MessagesReachTheNamedActiveObjectAtTheNextFrame) {
    engine.PostMessage("Counter", "Receive", "hello");
    EXPECT_EQ(counter->lastArg, "");
    engine.Step(0.016);
    EXPECT_EQ(counter->lastArg, "hello");
    counter->Owner()->SetActive(false);
    LogCapture log;
    engine.PostMessage("Counter", "Receive", "again");
    engine.Step(0.016);
    EXPECT_EQ(counter->lastArg, "hello") << "inactive objects are not found by name";
    EXPECT_TRUE(log.Contains("no active object named 'Counter'"));
}

TEST_F(InvokeTest, RoutineWaitsFramesGameAndRealTime) {
    auto h = counter->StartRoutine(counter->Walk());
    EXPECT_EQ(counter->steps, (std::vector<std::string>{"begin"}))
        << "first step runs inside the call";
    engine.Step(0.1);
    EXPECT_EQ(counter->steps.back(), "frame");
    engine.Clock().timeScale = 0;
    Frames(10);
    EXPECT_EQ(counter->steps.back(), "frame") << "game seconds stand still at time scale 0";
    engine.Clock().timeScale = 1;
    // Five frames of 0.1 make up the 0.5 game seconds. The ten frames at time scale 0 counted for
    // nothing.
    Frames(5);
    EXPECT_EQ(counter->steps.back(), "half");
    Frames(4);
    EXPECT_EQ(counter->steps.back(), "half");
    // The real-time wait began in the frame that logged "half", so this is its fifth frame. "real"
    // and "end" are both logged within this one Step.
    Frames(1);
    EXPECT_EQ(counter->steps.back(), "end") << "end-of-frame wait resumes in the same frame";
    EXPECT_TRUE(h.IsDone());
}

TEST_F(InvokeTest, RoutinesStopWithTheirObject) {
    auto h = counter->StartRoutine(counter->Walk());
    counter->Owner()->SetActive(false);
    Frames(20);
    EXPECT_EQ(counter->steps, (std::vector<std::string>{"begin"}));
    // The handle reports done although Walk never got past its first wait: stopping counts as
    // finished.
    EXPECT_TRUE(h.IsDone());
}

ENG_REGISTER_COMPONENT(InvokeCounter);
