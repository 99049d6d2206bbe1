// How presses turn into breaks and drags into the camera's circling, and when the level is
// won.

#include <gtest/gtest.h>

#include "engine/render/FreeLookCamera.h"
#include "engine/ui/Button.h"
#include "game/gameplay/stone/StoneTest.h"
#include "game/ui/HomePanel.h"
#include "game/ui/StoneGamePanel.h"

using namespace crumble;

namespace {

class StoneInput : public ::testing::Test {
protected:
    stonetest::StoneWorld s;
    void SetUp() override {
        s.Boot();
        s.TapUi(s.Scene()->homePanel->mHomeButton->Owner());
        s.Seconds(0.5);
    }
    float Horizontal() {
        return s.world.engine->FindObject("FreeLookCam")
            ->GetComponent<eng::FreeLookCamera>()
            ->XAxisValue();
    }
    // A point beside the sculpture: a press there breaks nothing.
    glm::vec2 Sky() {
        auto* check = s.Scene()->Owner()->GetComponent<StoneCheck>();
        for (float y = 300; y < 700; y += 20)
            for (float x = 20; x < 520; x += 20)
                if (!check->PickPiece({x, y}) && !check->PickPiece({x + 60, y}) &&
                    !check->PickPiece({x - 60, y}))
                    return {x, y};
        ADD_FAILURE() << "the sculpture fills the screen";
        return {};
    }
};

TEST_F(StoneInput, TheCameraCirclesFromTheStart) {
    EXPECT_FLOAT_EQ(Horizontal(), -0.1f);
}

TEST_F(StoneInput, ADragStepSetsTheOrbitSpeedClampedToATenth) {
    struct Case {
        float dx, axis;
    };
    for (auto c :
         {Case{2, 0.05f}, Case{-1, -0.025f}, Case{40, 0.1f}, Case{-400, -0.1f}, Case{0, 0.f}}) {
        glm::vec2 from = Sky();
        s.Down(from);
        EXPECT_EQ(s.Scene()->mUseStep, 0) << "the sky holds no piece";
        s.MoveTo(from + glm::vec2(c.dx, 0));
        EXPECT_FLOAT_EQ(Horizontal(), c.axis) << "drag of " << c.dx;
        s.Up(from + glm::vec2(2 * c.dx, 0));  // a flick: the finger lifts on the move
        EXPECT_FLOAT_EQ(Horizontal(), c.axis) << "the last step stays after the release";
    }
    // A finger that comes to rest before it lifts stops the circling.
    s.Down(Sky());
    s.MoveTo(Sky() + glm::vec2(8, 0));
    s.Up(Sky() + glm::vec2(8, 0));
    EXPECT_FLOAT_EQ(Horizontal(), 0.f);
}

TEST_F(StoneInput, ATapThatBreaksAPieceNeverTurnsTheCamera) {
    auto [piece, at] = s.ReachablePiece();
    s.Down(at);
    EXPECT_EQ(s.Scene()->mUseStep, 1);
    s.MoveTo(at + glm::vec2(30, 0));
    s.MoveTo(at + glm::vec2(60, 0));
    s.Up(at + glm::vec2(60, 0));
    EXPECT_FLOAT_EQ(Horizontal(), -0.1f) << "the drift goes on as before";
}

TEST_F(StoneInput, PressingTheStartButtonDoesNotSteer) {
    // Fresh level: the press on the button is over the interface, its release steers nothing.
    s.world.engine->Scenes().LoadSceneNow("GameScene2");
    s.Seconds(0.6);
    s.TapUi(s.Scene()->homePanel->mHomeButton->Owner());
    EXPECT_FLOAT_EQ(Horizontal(), -0.1f);
}

TEST(StoneWin, ComesAtFourFifthsRoundedUp) {
    struct Case {
        int total, winningBreak;
    };
    for (auto c : {Case{10, 8}, Case{7, 6}, Case{1, 1}, Case{20, 16}, Case{58, 47}}) {
        stonetest::StoneWorld s;
        s.world.engine->Scenes().LoadSceneNow("GameScene2");
        s.Frame();
        StoneScene* scene = s.Scene();
        scene->mTotalStep = c.total;
        scene->stoneGamePanel->mTotalStep = c.total;
        int breaks = 0;
        while (scene->CanRemoveBlock() && breaks < c.total) {
            ++breaks;
            scene->UseOneStep();
            if (scene->Won()) break;
        }
        EXPECT_EQ(breaks, c.winningBreak) << c.total << " pieces";
        EXPECT_FALSE(scene->CanRemoveBlock());
    }
}

}  // namespace
