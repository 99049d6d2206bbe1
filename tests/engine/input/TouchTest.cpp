// Touches pushed into SDL's queue reach the game as the one pointer: the first finger only,
// nothing counted twice through SDL's mouse and touch emulation, and at the same screen point
// the mouse would give.

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace {

using eng::Input;

constexpr SDL_TouchID SCREEN = 3;

class TouchTest : public ::testing::Test {
protected:
    TouchTest() : engine(Config()) {
        Input::SetRecorder([this](const Input::Event& e) { applied.push_back(e); });
    }
    ~TouchTest() override {
        // Nothing held into the next test; no recorder left behind.
        Finger(SDL_FINGERUP, 1, 0, 0);
        Finger(SDL_FINGERUP, 2, 0, 0);
        Mouse(SDL_MOUSEBUTTONUP, 0, 0);
        Frame();
        Input::SetRecorder(nullptr);
        Input::Reset();
    }
    static eng::EngineConfig Config() {
        eng::EngineConfig cfg;
        cfg.renderMode = eng::RenderMode::Offscreen;
        cfg.renderOnDemand = true;
        return cfg;
    }
    void SetUp() override {
        if (!SDL_WasInit(SDL_INIT_VIDEO)) GTEST_SKIP() << "no SDL video (offscreen driver)";
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    static void Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = SCREEN) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = touch;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.pressure = 1;
        SDL_PushEvent(&e);
    }
    static void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    void Frame() { engine.Step(1.0 / 60); }
    int Count(Input::Event::Kind kind) const {
        int n = 0;
        for (auto& e : applied) n += e.kind == kind;
        return n;
    }

    eng::Engine engine;
    std::vector<Input::Event> applied;
};

TEST_F(TouchTest, APressMoveAndReleaseOfOneFingerIsTheTap) {
    Finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f);
    Frame();
    EXPECT_TRUE(Input::PointerDown());
    EXPECT_TRUE(Input::PointerHeld());
    // The same point the mouse gives: window pixels are drawable pixels here (540 x 960).
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(135, 480));
    Finger(SDL_FINGERMOTION, 1, 0.5f, 0.75f);
    Frame();
    EXPECT_FALSE(Input::PointerDown());
    EXPECT_TRUE(Input::PointerHeld());
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(270, 720));
    Finger(SDL_FINGERUP, 1, 0.5f, 0.75f);
    Frame();
    EXPECT_TRUE(Input::PointerUp());
    EXPECT_FALSE(Input::PointerHeld());
    EXPECT_EQ(Count(Input::Event::Down), 1);
    EXPECT_EQ(Count(Input::Event::Up), 1);

    applied.clear();
    Mouse(SDL_MOUSEBUTTONDOWN, 135, 480);
    Frame();
    EXPECT_TRUE(Input::PointerDown());
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(135, 480));
    Mouse(SDL_MOUSEBUTTONUP, 135, 480);
    Frame();
    EXPECT_TRUE(Input::PointerUp());
}

TEST_F(TouchTest, ASecondFingerIsIgnoredUntilTheFirstLifts) {
    Finger(SDL_FINGERDOWN, 1, 0.25f, 0.25f);
    Frame();
    Finger(SDL_FINGERDOWN, 2, 0.75f, 0.75f);
    Finger(SDL_FINGERMOTION, 2, 0.8f, 0.8f);
    Frame();
    EXPECT_FALSE(Input::PointerDown());
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(135, 240));
    Finger(SDL_FINGERUP, 2, 0.8f, 0.8f);
    Frame();
    EXPECT_FALSE(Input::PointerUp()) << "the second finger's release ended the first's touch";
    EXPECT_TRUE(Input::PointerHeld());
    Finger(SDL_FINGERMOTION, 1, 0.3f, 0.25f);
    Finger(SDL_FINGERUP, 1, 0.3f, 0.25f);
    Frame();
    EXPECT_TRUE(Input::PointerUp());
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(162, 240));
    EXPECT_EQ(Count(Input::Event::Down), 1);
    EXPECT_EQ(Count(Input::Event::Move), 1);
    EXPECT_EQ(Count(Input::Event::Up), 1);
    // Once the first has lifted, the next finger down is the pointer.
    Finger(SDL_FINGERDOWN, 2, 0.5f, 0.5f);
    Frame();
    EXPECT_TRUE(Input::PointerDown());
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(270, 480));
}

// SDL can report a touch as the mouse too (events with the touch mouse id) and a click as a
// touch (the mouse touch id); each press must count once, from its own device.
TEST_F(TouchTest, EmulatedEventsNeverCountAPressTwice) {
    Finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f);
    Mouse(SDL_MOUSEBUTTONDOWN, 135, 480, SDL_TOUCH_MOUSEID);
    Frame();
    Mouse(SDL_MOUSEMOTION, 400, 100, SDL_TOUCH_MOUSEID);
    Finger(SDL_FINGERUP, 1, 0.25f, 0.5f);
    Mouse(SDL_MOUSEBUTTONUP, 400, 100, SDL_TOUCH_MOUSEID);
    Frame();
    EXPECT_EQ(Count(Input::Event::Down), 1);
    EXPECT_EQ(Count(Input::Event::Move), 0);
    EXPECT_EQ(Count(Input::Event::Up), 1);
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(135, 480));

    applied.clear();
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    Finger(SDL_FINGERDOWN, 0, 100.0f / 540, 100.0f / 960, SDL_MOUSE_TOUCHID);
    Frame();
    Finger(SDL_FINGERUP, 0, 100.0f / 540, 100.0f / 960, SDL_MOUSE_TOUCHID);
    Mouse(SDL_MOUSEBUTTONUP, 100, 100);
    Frame();
    EXPECT_EQ(Count(Input::Event::Down), 1);
    EXPECT_EQ(Count(Input::Event::Up), 1);
}

// Mouse and finger share the one pointer: whichever pressed first holds it until it lets go.
TEST_F(TouchTest, TheDeviceThatPressedFirstHoldsThePointer) {
    Finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f);
    Frame();
    Mouse(SDL_MOUSEMOTION, 500, 900);
    Mouse(SDL_MOUSEBUTTONDOWN, 500, 900);
    Mouse(SDL_MOUSEBUTTONUP, 500, 900);
    Frame();
    EXPECT_TRUE(Input::PointerHeld());
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(135, 480));
    Finger(SDL_FINGERUP, 1, 0.25f, 0.5f);
    Frame();

    applied.clear();
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    Finger(SDL_FINGERUP, 1, 0.5f, 0.5f);
    Frame();
    EXPECT_TRUE(Input::PointerHeld());
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(10, 20));
    Mouse(SDL_MOUSEBUTTONUP, 12, 20);
    Frame();
    EXPECT_TRUE(Input::PointerUp());
    EXPECT_EQ(Count(Input::Event::Down), 1);
    EXPECT_EQ(Count(Input::Event::Up), 1);
}

}  // namespace
