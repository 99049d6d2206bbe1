// Stone mode from the player's side: start, tap pieces off, win at four fifths, move on.

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "engine/audio/AudioSource.h"
#include "engine/data/Resources.h"
#include "engine/data/Template.h"
#include "engine/physics/CollisionMesh.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/FreeLookCamera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/audio/Sound2D.h"
#include "game/core/GameManager.h"
#include "game/gameplay/stone/StoneTest.h"
#include "game/ui/HomePanel.h"
#include "game/ui/StoneGamePanel.h"
#include "game/ui/WinPanel.h"

using namespace crumble;

namespace {

// Plays levels through StoneWorld and checks the screen, the stored stage and both analytics
// routes: the recorded events and the calls to the native bridge.
class StoneLevel : public ::testing::Test {
protected:
    stonetest::StoneWorld s;
    gametest::GameWorld& w = s.world;

    std::string Percent() { return s.Scene()->stoneGamePanel->mProcessText->GetText(); }
    // Counts stars that are active along with everything above them, so the count is 0 as long as
    // the win panel is hidden.
    int StarsOn() {
        int n = 0;
        for (auto& star : s.Scene()->winPanel->mStarImageList)
            if (star->Owner()->ActiveInHierarchy()) ++n;
        return n;
    }
    // Finds the first recorded event of that name, or null if there is none; the tests use null to
    // show that nothing was reported yet.
    const eng::AnalyticsEvent* Event(const std::string& name) {
        for (auto& e : w.analytics->Events())
            if (e.name == name) return &e;
        return nullptr;
    }
    // Strings together the arguments of all calls to one method, in call order. Each
    // AnalyticsCustom call adds two entries, name and parameters, so the second event starts at
    // index 2.
    std::vector<std::string> NativeArgs(const std::string& method) {
        std::vector<std::string> out;
        // Integers are written out as digits and a missing string as "null", so that the expected
        // values can be plain strings.
        for (auto& call : w.bridge->CallsTo(method))
            for (auto& a : call.args)
                out.push_back(a.Type() == eng::JType::Int ? std::to_string(a.AsInt())
                              : a.AsString()              ? *a.AsString()
                                                          : "null");
        return out;
    }
};

TEST_F(StoneLevel, APlayerTapsTheFirstStoneApartAndMovesOnToLevelTwo) {
    s.Boot();
    StoneScene* scene = s.Scene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(w.engine->Scenes().ActiveSceneName(), "GameScene2");
    HomePanel* home = scene->homePanel.Get();
    ASSERT_TRUE(home->Owner()->ActiveInHierarchy());
    EXPECT_EQ(home->mLevelNumText->GetText(), "LEVEL 1");
    // The sums below rest on these 12 pieces: 6 broken is 50%, 9 is 75%, and the 10th passes four
    // fifths.
    EXPECT_EQ(scene->mTotalStep, 12);

    s.TapUi(home->mHomeButton->Owner());
    // Taken just after the tap that starts the level. The time in the finish event is compared
    // with this clock, with 1/30 of a second allowed for the frames in between.
    double startedAt = eng::Time::RealtimeSinceStartup();
    const auto* start = Event("LevelStart");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(std::get<int32_t>(*start->params->Find("level")), 1);
    EXPECT_EQ(NativeArgs("AnalyticsCustom"), (std::vector<std::string>{"LevelStart", "level,1"}));
    EXPECT_EQ(NativeArgs("UmengLevelStart"), (std::vector<std::string>{"1"}));
    s.Seconds(0.5);
    EXPECT_FALSE(home->Owner()->ActiveInHierarchy()) << "the home panel has left";

    for (int i = 1; i <= 6; ++i) {
        auto [piece, at] = s.ReachablePiece();
        // A handle can tell that its object has been destroyed; the bare pointer could not be
        // asked.
        eng::Handle<eng::SceneObject> tapped(piece);
        s.Tap(at);
        EXPECT_FALSE(tapped.IsAlive()) << "tap " << i << " breaks the piece under the finger";
    }
    EXPECT_EQ(Percent(), "50.00%");
    EXPECT_EQ(s.Scene()->stoneGamePanel->mUseStepText->GetText(), "6");
    EXPECT_EQ(Event("LevelFinish"), nullptr);

    // Three more breaks make 9 of 12, the last count below the winning mark, so no star may be lit
    // yet.
    for (int i = 7; i < 10; ++i) s.BreakOne();
    EXPECT_EQ(Percent(), "75.00%");
    EXPECT_EQ(StarsOn(), 0);
    glm::vec2 lastTap = s.BreakOne();  // the 10th of 12: four fifths (9.6) reached
    double wonAt = eng::Time::RealtimeSinceStartup();

    // Ten taps alone would read 83.33%; the win counts the burst pieces as well and fills the bar.
    EXPECT_EQ(Percent(), "100.00%");
    EXPECT_TRUE(s.Scene()->winPanel->Owner()->ActiveInHierarchy());
    EXPECT_EQ(StarsOn(), 3);
    EXPECT_TRUE(s.Pieces().empty()) << "the rest of the stone burst";
    auto* body = scene->levelProperty->mItemGo->GetComponent<eng::Rigidbody>();
    EXPECT_FALSE(body->IsKinematic()) << "the whole stone falls free";
    const auto* finish = Event("LevelFinish");
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(std::get<int32_t>(*finish->params->Find("level")), 1);
    EXPECT_NEAR(std::get<float>(*finish->params->Find("Time")), wonAt - startedAt, 1.0 / 30);
    auto native = NativeArgs("AnalyticsCustom");
    // Two events of two arguments each: LevelStart and LevelFinish, each sent once.
    ASSERT_EQ(native.size(), 4u);
    EXPECT_EQ(native[2], "LevelFinish");
    // The time differs from run to run, so only the text before it is compared; rfind with
    // position 0 tests for a prefix.
    EXPECT_EQ(native[3].rfind("level,1,Time,", 0), 0u) << native[3];
    EXPECT_EQ(NativeArgs("UmengLevelFinish"), (std::vector<std::string>{"1", "3"}));

    // A tap after the win breaks and reports nothing.
    size_t events = w.analytics->Events().size();
    // Taps the very spot of the winning tap, a second later. The step count stays at 12, ten taps
    // plus the two pieces that burst, and no event is added.
    s.Seconds(1);
    s.Tap(lastTap);
    s.Frame();
    EXPECT_EQ(scene->mUseStep, 12);
    EXPECT_EQ(w.analytics->Events().size(), events);

    // Watches the old scene through a handle, since a new scene could be given the same address
    // and a pointer comparison would then mislead.
    eng::Handle<StoneScene> first(scene);
    s.TapUi(scene->winPanel->mNextBtn->Owner());
    s.Seconds(2);
    EXPECT_EQ(eng::Prefs::GetInt("StageLevel", 0), 2);
    ASSERT_NE(s.Scene(), nullptr);
    EXPECT_FALSE(first.IsAlive()) << "the level scene was loaded anew";
    EXPECT_EQ(s.Scene()->homePanel->mLevelNumText->GetText(), "LEVEL 2");
    EXPECT_EQ(s.Scene()->currentLevelNo, 2);
}

// Counts sounds by the rise of sAutomaticId, which goes up by one for each effect played. Ten
// breaks and the shatter make eleven.
TEST_F(StoneLevel, EveryBreakSoundsAndTheWinShattersWithOneMore) {
    s.Boot();
    s.TapUi(s.Scene()->homePanel->mHomeButton->Owner());
    s.Seconds(0.5);
    int before = Sound2D::sAutomaticId;
    s.BreakOne();
    EXPECT_EQ(Sound2D::sAutomaticId, before + 1);
    // The current id belongs to the effect started last, so it is looked up before another one can
    // follow.
    auto* source = Sound2D::QueryEffect(Sound2D::sAutomaticId);
    ASSERT_NE(source, nullptr);
    // Only the start of the path is compared, so any clip whose path begins this way will do.
    EXPECT_EQ(source->ClipPath().rfind("Audio/bomm0", 0), 0u) << source->ClipPath();
    for (int i = 2; i <= 10; ++i) s.BreakOne();  // the 10th of the first stone's 12 wins
    EXPECT_EQ(Sound2D::sAutomaticId, before + 10 + 1) << "the shatter adds one crash";
}

// The win itself has already stored stage 5. Neither tap may move it on to 6, even though the
// second comes while the first is still being carried out.
TEST_F(StoneLevel, NextTwiceInARowAdvancesTheStageOnce) {
    s.PlayToWin(4);
    eng::SceneObject* next = s.Scene()->winPanel->mNextBtn->Owner();
    s.TapUi(next);
    s.TapUi(next);
    s.Seconds(2);
    EXPECT_EQ(eng::Prefs::GetInt("StageLevel", 0), 5);
    EXPECT_EQ(s.Scene()->homePanel->mLevelNumText->GetText(), "LEVEL 5");
}

TEST_F(StoneLevel, TheNextLevelIsReadAheadWhileTheCoverComesDown) {
    s.PlayToWin(2);
    StoneScene* before = s.Scene();
    s.TapUi(before->winPanel->mNextBtn->Owner());
    // Level 3's layout and the pieces' meshes, for drawing and for collisions.
    auto readAhead = [] {
        // All three kinds of data must be cached; one piece stands for the rest of the layout.
        return eng::Resources::IsCached<eng::Template>("Entities/Prefabs/StoneLevel/Level3") &&
               eng::Resources::IsCached<eng::Mesh>("Meshes/Stone/Level3/piece_00") &&
               eng::Resources::IsCached<eng::CollisionMesh>("Meshes/Stone/Level3/piece_00");
    };
    // Loading threads read it without a frame going by.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls in real time, for ten seconds at most, and runs no frame, so whatever turns up in the
    // cache was not loaded by a later step of the game.
    while (!readAhead() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(readAhead());
    // The old scene still being there shows that the data came before the level change, not with
    // it.
    EXPECT_EQ(s.Scene(), before);
    s.Seconds(2);
    EXPECT_EQ(s.Scene()->currentLevelNo, 3);
}

TEST_F(StoneLevel, AWinIsKeptAtOnceAndRetryReplaysTheLevelJustWon) {
    s.PlayToWin(7);
    StoneScene* before = s.Scene();
    // Remembers the layout that was drawn, as the retry must bring back this one and not draw
    // again.
    int layout = before->currentLevelNo;  // stage 7 draws one at random
    EXPECT_EQ(eng::Prefs::GetInt("StageLevel", 0), 8)
        << "kept at the win: a player who closes the app on the result opens stage 8";
    eng::Handle<StoneScene> won(before);
    s.TapUi(before->winPanel->mRetryBtn->Owner());
    s.Seconds(2);
    ASSERT_FALSE(won.IsAlive());
    EXPECT_EQ(s.Scene()->homePanel->mLevelNumText->GetText(), "LEVEL 7");
    EXPECT_EQ(s.Scene()->currentLevelNo, layout);
    // The replay shows level 7 while the store keeps 8: going back for a retry does not take the
    // progress away.
    EXPECT_EQ(eng::Prefs::GetInt("StageLevel", 0), 8);
    // The replay won again: NEXT opens the stored stage, not the one after it.
    s.TapUi(s.Scene()->homePanel->mHomeButton->Owner());
    s.Seconds(0.5);
    while (!s.Scene()->Won()) s.BreakOne();
    s.Seconds(1);
    // Winning stage 7 a second time must not count as winning stage 8, which would store 9.
    EXPECT_EQ(eng::Prefs::GetInt("StageLevel", 0), 8) << "a replayed win moves nothing";
    s.TapUi(s.Scene()->winPanel->mNextBtn->Owner());
    s.Seconds(2);
    EXPECT_EQ(s.Scene()->homePanel->mLevelNumText->GetText(), "LEVEL 8");
    EXPECT_EQ(eng::Prefs::GetInt("StageLevel", 0), 8);
}

// Loads the scene straight from a stored stage. Up to the last layout, stage and layout numbers
// match; beyond it the label goes on counting while the layout is drawn from the whole range.
TEST_F(StoneLevel, EachStageHasItsOwnLayoutUntilTheLastThenAnyAtRandom) {
    struct Case {
        int stage, layout;
    };
    const int last = StoneScene::MAX_STONE_LEVEL_COUNT;
    for (auto c : {Case{1, 1}, Case{3, 3}, Case{last, last}}) {
        eng::Prefs::SetInt("StageLevel", c.stage);
        crumble::GameManager::Instance()->currentStageLevel = -1;  // read the store again
        w.engine->Scenes().LoadSceneNow("GameScene2");
        s.Frame();
        EXPECT_EQ(s.Scene()->currentLevelNo, c.layout) << "stage " << c.stage;
        EXPECT_EQ(s.Scene()->homePanel->mLevelNumText->GetText(),
                  "LEVEL " + std::to_string(c.stage));
    }
    // Two past the last layout, so no layout of that number exists and one has to be drawn.
    eng::Prefs::SetInt("StageLevel", last + 2);
    std::set<int> layouts;
    for (int i = 0; i < 12; ++i) {
        crumble::GameManager::Instance()->currentStageLevel = -1;
        w.engine->Scenes().LoadSceneNow("GameScene2");
        s.Frame();
        StoneScene* scene = s.Scene();
        EXPECT_EQ(scene->homePanel->mLevelNumText->GetText(), "LEVEL " + std::to_string(last + 2));
        EXPECT_GE(scene->currentLevelNo, 1);
        EXPECT_LE(scene->currentLevelNo, last);
        // Checks that the layout really loaded is the one the scene reports, going by the name of
        // its root object.
        EXPECT_EQ(scene->levelProperty->Owner()->Name(),
                  "Level" + std::to_string(scene->currentLevelNo));
        layouts.insert(scene->currentLevelNo);
    }
    // Two different layouts in twelve loads are enough. With five layouts drawn evenly, twelve
    // equal draws would happen about once in 5^11, some 49 million runs, so chance hardly ever
    // fails this.
    EXPECT_GE(layouts.size(), 2u) << "drawn anew at every load";
}

}  // namespace
