// Queued device events become one frame's pointer and key state at the frame's start.
#include <gtest/gtest.h>

#include <thread>

#include "engine/input/Input.h"

namespace {

using eng::Input;

struct InputFrame : ::testing::Test {
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
};

TEST_F(InputFrame, ATapInsideOneFrameIsBothDownAndUpAndNotHeld) {
    Input::QueuePointerDown({10, 20});
    Input::QueuePointerUp({12, 22});
    Input::BeginFrame();
    EXPECT_TRUE(Input::PointerDown());
    EXPECT_TRUE(Input::PointerUp());
    EXPECT_FALSE(Input::PointerHeld());
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(12, 22));

    Input::BeginFrame();  // nothing new: the edges last one frame
    EXPECT_FALSE(Input::PointerDown());
    EXPECT_FALSE(Input::PointerUp());
}

TEST_F(InputFrame, AHeldPointerGoesDownOnceAndMovesWithoutNewEdges) {
    Input::QueuePointerDown({1, 1});
    Input::BeginFrame();
    EXPECT_TRUE(Input::PointerDown());
    EXPECT_TRUE(Input::PointerHeld());

    Input::QueuePointerDown({2, 2});  // a second finger or a repeated report: no new press
    Input::QueuePointerMove({5, 6});
    Input::BeginFrame();
    EXPECT_FALSE(Input::PointerDown());
    EXPECT_TRUE(Input::PointerHeld());
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(5, 6));

    Input::QueuePointerUp({5, 6});
    Input::QueuePointerUp({5, 6});  // an up without a press is no release
    Input::BeginFrame();
    EXPECT_TRUE(Input::PointerUp());
    EXPECT_FALSE(Input::PointerHeld());
}

TEST_F(InputFrame, KeysHaveTheSameEdgesAndEventsFromAnotherThreadArriveNextFrame) {
    std::thread device([] {
        Input::QueueKey(eng::Key::Escape, true);
        Input::QueueKey(eng::Key::Escape, false);
    });
    device.join();
    EXPECT_FALSE(Input::KeyDown(eng::Key::Escape));  // not before the frame starts
    Input::BeginFrame();
    EXPECT_TRUE(Input::KeyDown(eng::Key::Escape));
    EXPECT_TRUE(Input::KeyUp(eng::Key::Escape));
    EXPECT_FALSE(Input::KeyHeld(eng::Key::Escape));
}

}  // namespace
