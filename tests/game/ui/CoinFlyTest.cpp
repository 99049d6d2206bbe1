// Reward feedback as the player sees it: the coin counter counting up, coins homing in on
// it with their sound, and flying tips that remove themselves.

#include <gtest/gtest.h>

#include "engine/particles/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "game/audio/SampleSound2D.h"
#include "game/core/GameApplication.h"
#include "game/core/GameManager.h"
#include "game/core/GameTest.h"
#include "game/ui/CoinLayer.h"
#include "game/ui/FlyTipPanel.h"
#include "game/ui/ParticleSystemTarget.h"

using namespace crumble;

namespace {

// The tests here follow a reward from balance to screen: a counter label that counts up with the
// balance, coin particles that fly to a target, and text tips that vanish after a while. The
// fixture's game world is a member, so the engine stands before the constructor body creates the
// root and the canvas. Balance changes go in through the game manager and are read back from the
// counter. Everything moves only when the world is run, so each expectation belongs to a summed
// moment, such as 0.8 s into a count-up of one second.
struct CoinFlyTest : ::testing::Test {
    CoinFlyTest() {
        GameApplication::Instance();  // installs the keyed sounds
        gm = GameManager::Instance();
        auto* root = eng::SceneObject::Create("UIRoot");
        canvas = eng::SceneObject::Create("Canvas");
        canvas->SetParent(root, false);
        canvas->AddComponent<eng::Canvas>();
    }
    CoinLayer* MakeCounter() {
        auto* go = eng::SceneObject::Create("CoinLayer");
        go->SetParent(canvas, false);
        go->AddComponent<eng::UiRect>();
        auto* label = eng::SceneObject::Create("Num");
        label->SetParent(go, false);
        label->AddComponent<eng::UiRect>();
        auto* text = label->AddComponent<eng::Text>();
        // Fields first, as a scene file sets them before the component is created.
        auto* layer = go->AddComponent<CoinLayer>();
        layer->mCoinNumText = text;
        // The label starts at the current balance, so a test that wants another starting number
        // writes it to the prefs before calling this.
        layer->SetCoinText(gm->GetCurrentCoin());
        return layer;
    }
    std::string Shown(CoinLayer* c) const { return c->mCoinNumText->GetText(); }

    gametest::GameWorld world;
    GameManager* gm = nullptr;
    eng::SceneObject* canvas = nullptr;
};

TEST_F(CoinFlyTest, SmoothGainCountsUpOverOneSecondADropJumps) {
    world.prefs->SetInt("coin", 100);
    CoinLayer* counter = MakeCounter();
    EXPECT_EQ(Shown(counter), "100");

    gm->AddCoin(60, true);
    std::vector<int> seen;
    // Six readings 0.2 s apart: index 3 is taken at 0.8 s, inside the one-second count-up, and
    // index 5 at 1.2 s, after its end.
    for (int i = 0; i < 6; ++i) {
        world.Run(0.2);
        seen.push_back(counter->curTextNum);
    }
    EXPECT_GT(seen[0], 100);
    EXPECT_LT(seen[3], 160) << "still counting at 0.8 s";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen[5], 160);
    EXPECT_EQ(Shown(counter), "160");

    gm->AddCoin(-60, true);
    EXPECT_EQ(Shown(counter), "100") << "a drop shows at once, even with the smooth flag";
    // The balance is back at 100, so 12245 more makes 12345, a number long enough to show the
    // comma between thousands.
    gm->AddCoin(12245, false);
    EXPECT_EQ(Shown(counter), "12,345") << "without the flag, at once";
}

TEST_F(CoinFlyTest, SecondGainContinuesFromTheNumberOnTheLabel) {
    CoinLayer* counter = MakeCounter();
    gm->AddCoin(100, true);
    world.Run(0.5);
    int midway = counter->curTextNum;
    // Both bounds are needed: the later check for a jump back proves something only if the label
    // has left 0 and not yet reached 100.
    ASSERT_GT(midway, 0);
    ASSERT_LT(midway, 100);
    gm->AddCoin(100, true);
    world.Frame();
    EXPECT_GE(counter->curTextNum, midway) << "no jump back to zero";
    EXPECT_LT(counter->curTextNum, 150);
    // About 0.6 s after the second gain but 1.1 s after the first. A count-up still on the first
    // gain's clock would already show 200.
    world.Run(0.6);
    EXPECT_LT(counter->curTextNum, 200) << "the second count-up takes its own second";
    world.Run(0.5);
    EXPECT_EQ(counter->curTextNum, 200);
}

// A spend or a plain change while the counter is counting up ends the count-up: the label
// shows the balance and stays there.
TEST_F(CoinFlyTest, ChangeAtOnceDuringACountUpStopsIt) {
    CoinLayer* counter = MakeCounter();
    gm->AddCoin(100, true);
    world.Run(0.5);
    ASSERT_LT(counter->curTextNum, 100);
    ASSERT_TRUE(gm->UseCoin(30));
    EXPECT_EQ(Shown(counter), "70");
    world.Run(1.0);
    EXPECT_EQ(Shown(counter), "70") << "the old count-up must not carry the label on to 100";

    // From 70 the smooth gain aims at 120. The plain 5 lands while it is under way, so the label
    // has to go to 125 and not fall back to 120.
    gm->AddCoin(50, true);
    world.Run(0.3);
    gm->AddCoin(5, false);
    world.Run(1.0);
    EXPECT_EQ(Shown(counter), "125");
}

TEST_F(CoinFlyTest, DestroyedCounterHearsNoMoreChanges) {
    CoinLayer* counter = MakeCounter();
    // The handle can be asked whether the component still exists. The raw pointer must not be used
    // once the frame has carried out the destruction.
    eng::Handle<CoinLayer> h(counter);
    eng::Destroy(counter->Owner());
    world.Frame();
    ASSERT_FALSE(h);
    gm->AddCoin(5, true);  // would touch freed memory if still subscribed (asan run)
    world.Run(1.1);
    EXPECT_EQ(gm->GetCurrentCoin(), 5);
}

// A coin burst aimed at a target: particles fly freely, home in once their life falls to
// f_Time, arrive, and (with the sound on) ring at most once per 0.05 s.
struct Flight {
    eng::ParticleSystem* ps = nullptr;
    ParticleSystemTarget* homing = nullptr;
    eng::SceneObject* target = nullptr;

    // A burst at once, or (stream) 12 coins over one second.
    explicit Flight(bool sound, bool stream = false) {
        auto* go = eng::SceneObject::Create("Coins");
        ps = go->AddComponent<eng::ParticleSystem>();
        ps->looping = false;
        ps->duration = stream ? 1.0f : 0.5f;
        ps->playOnCreate = false;
        // Equal bounds give every coin the same life of 1.2 s, so the tests can work out when it
        // turns and when it arrives.
        ps->startLifetime = {1.2f, 1.2f};
        ps->startSpeed = {2, 2};
        ps->rateOverTime = stream ? 12.0f : 0.0f;
        // World space makes a particle's position directly comparable with the target's, which
        // FarthestFromTarget relies on.
        ps->simulationSpace = eng::SimulationSpace::World;
        if (!stream) ps->SetBursts({{0, 12, 12, 1, 0.01f}});
        ps->maxParticles = 50;
        homing = go->AddComponent<ParticleSystemTarget>();
        homing->needFinishSound = sound;
        // Without an offset the coins end on the target itself, so the distance to it can shrink
        // to almost nothing.
        homing->flyEndOffset = {0, 0, 0};
        target = eng::SceneObject::Create("Counter");
        target->SetPosition({4, 6, 0});
        homing->Target = target;
    }
    // Being the largest distance, a small result speaks for every living coin. With no particles
    // it is 0, which is why the count is asserted before the first reading.
    float FarthestFromTarget() const {
        float d = 0;
        for (auto& p : ps->Particles())
            d = std::max(d, glm::distance(p.position, target->Position()));
        return d;
    }
};

TEST_F(CoinFlyTest, CoinsFlyFreelyThenHomeInOnTheTarget) {
    Flight f(true);
    f.ps->Play();
    world.Run(0.3);
    ASSERT_EQ(f.ps->ParticleCount(), 12u);
    float early = f.FarthestFromTarget();
    // The target at (4, 6, 0) is about 7.2 from the origin, and at speed 2 a coin covers only some
    // 0.6 in 0.3 s, so 5 is still far away.
    EXPECT_GT(early, 5.0f) << "still flying freely";
    EXPECT_GT(f.homing->finishPlayTime, 900.0f) << "idle";
    EXPECT_FALSE(SampleSound2D::sSoundKeys.count("FlyGold"));

    world.Run(0.6);  // 0.9 s: remaining life 0.3 s, homing for 0.5 s
    EXPECT_LT(f.FarthestFromTarget(), 0.2f) << "every coin at the counter";
    // A life of 1.2 s less the 0.9 s run leaves 0.3 s.
    EXPECT_NEAR(f.homing->finishPlayTime, 0.3f, 0.05f) << "arrives when the first one's life ends";
    world.Run(0.5);
    EXPECT_EQ(f.ps->ParticleCount(), 0u);
    EXPECT_FALSE(SampleSound2D::sSoundKeys.count("FlyGold"))
        << "a burst that dies together leaves no frame to ring in";
}

TEST_F(CoinFlyTest, AStreamOfCoinsRingsFromTheFirstArrivalOn) {
    Flight f(true, true);
    f.ps->Play();
    // At 12 coins a second the first one appears within the first tenth of a second and lives 1.2
    // s, so at 1.1 s it is still on its way and at 1.4 s it is gone.
    world.Run(1.1);
    EXPECT_GT(f.homing->finishPlayTime, 0.0f);
    EXPECT_FALSE(SampleSound2D::sSoundKeys.count("FlyGold"));
    world.Run(0.3);
    EXPECT_LE(f.homing->finishPlayTime, 0.0f) << "the first coin reached the counter";
    EXPECT_GT(f.homing->flyFinishCount, 0);
    EXPECT_TRUE(SampleSound2D::sSoundKeys.count("FlyGold")) << "the arrival rang";
    // Emission ends at 1.0 s and the last coin lives 1.2 s more, so by 2.4 s none is left.
    world.Run(1.0);
    EXPECT_EQ(f.ps->ParticleCount(), 0u);
}

TEST_F(CoinFlyTest, ArrivalIsSilentWithTheSoundOff) {
    Flight f(false, true);
    f.ps->Play();
    world.Run(1.5);
    // The arrival is checked first; otherwise silence could just mean that no coin had got there
    // yet.
    EXPECT_LE(f.homing->finishPlayTime, 0.0f);
    EXPECT_FALSE(SampleSound2D::sSoundKeys.count("FlyGold"));
}

TEST_F(CoinFlyTest, PlayStartsAFlightFromAPointTowardsTheTarget) {
    Flight f(false);
    auto* other = eng::SceneObject::Create("Other");
    other->SetPosition({-3, 2, 1});
    f.homing->Play({1, 1, 1}, other, 8);
    EXPECT_EQ(f.ps->maxParticles, 8);
    EXPECT_EQ(f.homing->Target.Get(), other);
    EXPECT_EQ(f.ps->Owner()->Position(), glm::vec3(1, 1, 1));
    EXPECT_EQ(f.homing->ConvertToTargetPosition(), glm::vec3(-3, 2, 1));

    // Local simulation: the target point in the system's own (scaled) space.
    f.homing->isSimulationSpaceLocal = true;
    f.homing->flyEndOffset = {0, 0.5f, 0};
    // The system is at (1, 1, 1) and the target at (-3, 2, 1). The difference is (-4, 1, 0), and
    // the offset of 0.5 raises y to 1.5.
    EXPECT_EQ(f.homing->ConvertToTargetPosition(), glm::vec3(-4, 1.5f, 0));
}

TEST_F(CoinFlyTest, TipsAreIndependentAndRemoveThemselves) {
    FlyTipPanel* a = FlyTipPanel::ShowFlyTip("first");
    world.Run(0.5);
    FlyTipPanel* b = FlyTipPanel::ShowFlyTip("second");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Owner()->Parent(), canvas);
    EXPECT_EQ(a->flyText->GetText(), "first");
    EXPECT_EQ(b->flyText->GetText(), "second");
    eng::Handle<FlyTipPanel> ha(a), hb(b);
    // The first tip is now 2.4 s old and the second 1.9 s, so a tip's life must end between those
    // ages. The next run takes the second to 2.5 s.
    world.Run(1.9);
    EXPECT_FALSE(ha) << "the first tip's animation ended";
    EXPECT_TRUE(hb);
    world.Run(0.6);
    EXPECT_FALSE(hb);
}

TEST_F(CoinFlyTest, TipWithoutCanvasIsLoggedAndSkipped) {
    // Destroying the root takes the canvas under it along, so the fixture's canvas pointer must
    // not be used from here on.
    eng::Destroy(canvas->Parent());
    world.Frame();
    EXPECT_EQ(FlyTipPanel::ShowFlyTip("nowhere"), nullptr);
}

}  // namespace
