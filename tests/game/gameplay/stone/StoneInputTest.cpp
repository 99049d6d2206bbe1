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
                if (!check->Pick({x, y}) && !check->Pick({x + 60, y}) && !check->Pick({x - 60, y}))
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

namespace {

// The tint of every piece still on the stone.
std::vector<glm::vec4> Tints(stonetest::StoneWorld& s) {
    std::vector<glm::vec4> out;
    for (auto* piece : s.Pieces())
        out.push_back(piece->GetComponent<eng::MeshRendererBase>()->tint);
    return out;
}

bool AllBrighter(const std::vector<glm::vec4>& now, const std::vector<glm::vec4>& before) {
    if (now.size() != before.size() || now.empty()) return false;
    for (size_t i = 0; i < now.size(); ++i)
        if (now[i].r + now[i].g + now[i].b < before[i].r + before[i].g + before[i].b + 0.2f)
            return false;
    return true;
}

}  // namespace

TEST_F(StoneInput, ThreeTapsInARowBesideEveryPieceMakeTheRestGlowForAMoment) {
    auto check = [&] { return s.Scene()->Owner()->GetComponent<StoneCheck>(); };
    std::vector<glm::vec4> rest = Tints(s);
    glm::vec2 sky = Sky();
    // Two misses, then a hit: the count starts over.
    s.Tap(sky);
    s.Tap(sky);
    EXPECT_EQ(check()->MissesInARow(), 2);
    s.BreakOne();
    EXPECT_EQ(check()->MissesInARow(), 0);
    rest = Tints(s);
    // A drag beside the stone is no miss.
    s.Down(sky);
    s.MoveTo(sky + glm::vec2(120, 0));
    s.Up(sky + glm::vec2(120, 0));
    EXPECT_EQ(check()->MissesInARow(), 0);
    s.Seconds(1.5);  // the camera comes back to rest
    sky = Sky();
    for (int i = 0; i < StoneCheck::MISSES_BEFORE_GLOW; ++i) {
        EXPECT_FALSE(AllBrighter(Tints(s), rest)) << "no glow before the third miss";
        s.Tap(sky);
    }
    s.Seconds(StoneScene::GLOW_SECONDS * 0.5);
    EXPECT_TRUE(AllBrighter(Tints(s), rest)) << "every remaining piece glows";
    s.Seconds(StoneScene::GLOW_SECONDS);
    EXPECT_EQ(Tints(s), rest) << "and goes back to its own colour";
    EXPECT_EQ(check()->MissesInARow(), 0);
}
