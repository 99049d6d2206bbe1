/*
 * Drives tweens by stepping an engine in fixed frames of 1/60 s and comparing values after a
 * counted number of frames. A tween reads its start through a getter and writes through a setter,
 * mostly onto a test's local variables, which must therefore outlive it. Tweens are found again by
 * tag or by target object, and several tests end by checking that none is left. Frame counts sit a
 * frame or so to either side of a deadline, so changing a duration means counting again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"

using namespace eng;

namespace {

constexpr double FRAME = 1.0 / 60.0;

struct TweenTest : ::testing::Test {
    Engine engine;
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(FRAME);
    }
};

// Walks the enum by number, so it relies on the values having no gaps and on InOutBounce being the
// last; a curve added after it would not be tested. Each name must also parse back to the same
// curve.
TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
        auto ease = static_cast<Ease>(e);
        EXPECT_EQ(EaseValue(ease, 0), 0.0f) << EaseName(ease);
        EXPECT_EQ(EaseValue(ease, 1), 1.0f) << EaseName(ease);
        Ease parsed;
        ASSERT_TRUE(ParseEase(EaseName(ease), parsed));
        EXPECT_EQ(parsed, ease);
    }
    // Out-back overshoots past the target before settling; a larger overshoot goes further.
    float peak = 0, peakBig = 0;
    for (float t = 0; t <= 1; t += 0.01f) {
        peak = std::max(peak, EaseValue(Ease::OutBack, t));
        peakBig = std::max(peakBig, EaseValue(Ease::OutBack, t, 3.0f));
    }
    EXPECT_GT(peak, 1.05f);
    EXPECT_GT(peakBig, peak);
    EXPECT_NEAR(EaseValue(Ease::InOutQuad, 0.5f), 0.5f, 1e-6);
    // Out-quad is 1 - (1 - t)^2, so halfway it stands at 1 - 0.25 = 0.75.
    EXPECT_NEAR(EaseValue(Ease::OutQuad, 0.5f), 0.75f, 1e-6);
}

TEST_F(TweenTest, ReachesTargetInItsDurationAndNeverBeforeTheNextFrame) {
    float value = 0;
    bool done = false;
    Tween::To([&] { return value; }, [&](float v) { value = v; }, 0.45f, 0.4f)
        .SetEase(Ease::Linear)
        .OnComplete([&] { done = true; });
    EXPECT_EQ(value, 0.0f);  // nothing happens inside the call
    Frames(12);
    // 12 frames are 0.2 s, half of the duration, and a linear ease gives half of 0.45.
    EXPECT_NEAR(value, 0.225f, 1e-3);
    EXPECT_FALSE(done);
    Frames(12);  // 24 frames = 0.4 s
    // Compared exactly: the tween has to finish on the target itself, not on a sum of small steps
    // that comes close.
    EXPECT_EQ(value, 0.45f);
    EXPECT_TRUE(done);
    EXPECT_EQ(Tween::Count(), 0u);  // removed itself
}

TEST_F(TweenTest, NewTweenWithSameTagRestartsFromCurrentValue) {
    float fill = 0;
    auto start = [&](float to) {
        // Killing first leaves one tween writing the value. The kill does not complete the old
        // one, so the value stays where it was and the new tween starts from there.
        Tween::Kill("fill");
        Tween::To([&] { return fill; }, [&](float v) { fill = v; }, to, 0.4f).SetId("fill");
    };
    start(1.0f);
    Frames(12);
    float mid = fill;
    ASSERT_GT(mid, 0.3f);
    ASSERT_LT(mid, 1.0f);
    start(0.5f);
    EXPECT_TRUE(Tween::IsTweening("fill"));
    EXPECT_EQ(Tween::Count(), 1u);
    engine.Step(FRAME);
    // Continues from where the bar was, heading for the new target: no jump back to 0.
    EXPECT_LT(std::abs(fill - mid), 0.1f);
    // With the single step above this makes 25 frames, 0.417 s, just past the duration of 0.4 s.
    Frames(24);
    EXPECT_EQ(fill, 0.5f);
    EXPECT_FALSE(Tween::IsTweening("fill"));
}

TEST_F(TweenTest, KillCompletingOrNot) {
    // A negative expected value stands for wherever the tween had got to when it was killed, which
    // is not known beforehand.
    struct Case {
        bool complete;
        float expected;
        bool callback;
    };
    for (Case c : {Case{false, -1, false}, Case{true, 10, true}}) {
        float v = 0;
        bool called = false;
        Tween::To([&] { return v; }, [&](float x) { v = x; }, 10.0f, 1.0f)
            .SetId("k")
            .OnComplete([&] { called = true; });
        Frames(3);
        float before = v;
        EXPECT_EQ(Tween::Kill("k", c.complete), 1);
        // More frames after the kill show that nothing goes on writing the value or calls back
        // late.
        Frames(3);
        EXPECT_EQ(v, c.expected < 0 ? before : c.expected);
        EXPECT_EQ(called, c.callback);
        EXPECT_FALSE(Tween::IsTweening("k"));
    }
}

// Two tweens of the same length run side by side with the time scale at zero, and only the one set
// to real time may move.
TEST_F(TweenTest, RealTimeTweenRunsWhileTimeScaleIsZero) {
    glm::vec4 colour(1, 1, 1, 0);
    float gameValue = 0;
    Time::SetTimeScale(0);
    Tween::To([&] { return colour; }, [&](glm::vec4 c) { colour = c; }, glm::vec4(1), 0.3f)
        .SetRealTime();
    Tween::To([&] { return gameValue; }, [&](float v) { gameValue = v; }, 1.0f, 0.3f);
    Frames(18);  // 0.3 s of real time
    EXPECT_EQ(colour.a, 1.0f);
    EXPECT_EQ(gameValue, 0.0f);  // game time stands still
    // The scale is set by a static call and not on this test's engine, so it is put back rather
    // than left for the next test.
    Time::SetTimeScale(1);
}

TEST_F(TweenTest, IntTweenPassesEveryIntermediateValue) {
    std::vector<int> shown;
    Tween::Value(100, 160, 1.0f, [&](int v) { shown.push_back(v); }).SetId("smoothAdd");
    Frames(60);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 160);
    // Values may repeat from one call to the next but must not fall. With one call a frame there
    // are about 60 of them, so asking for more than 30 leaves room for differences in timing.
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i], shown[i - 1]);
    EXPECT_GT(shown.size(), 30u);
}

// The steps run one after another: the interval ends at 0.5 s and the tween of 0.25 s at 0.75 s.
// Hence no call after 29 frames (0.483 s), one after 31 (0.517 s), and the whole done after 47
// (0.783 s).
TEST_F(TweenTest, SequenceCallbackRunsAfterItsIntervalNeverInsideTheCall) {
    int calls = 0;
    std::vector<std::string> order;
    float v = 0;
    auto seq = Tween::NewSequence();
    seq.AppendCallback([&] { order.push_back("start"); })
        .AppendInterval(0.5f)
        .AppendCallback([&] {
            ++calls;
            order.push_back("interval");
        })
        .Append(Tween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.25f))
        .AppendCallback([&] { order.push_back("end"); });
    EXPECT_TRUE(order.empty());
    engine.Step(FRAME);
    EXPECT_EQ(order, std::vector<std::string>{"start"});
    Frames(28);  // 29 frames: 0.483 s
    EXPECT_EQ(calls, 0);
    Frames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(seq.IsActive());
    Frames(16);
    EXPECT_EQ(v, 1.0f);
    EXPECT_EQ((std::vector<std::string>{"start", "interval", "end"}), order);
    EXPECT_FALSE(seq.IsActive());  // a one-off sequence removes itself
    EXPECT_EQ(Tween::Count(), 0u);
}

TEST_F(TweenTest, DelayedActionFiresOnceAndOutlivesItsCaller) {
    int fired = 0;
    // Even a delay of zero waits for the next step, so a caller can finish its own work before the
    // action runs.
    Tween::Delay(0, [&] { ++fired; });
    EXPECT_EQ(fired, 0);  // never inside the call
    engine.Step(FRAME);
    EXPECT_EQ(fired, 1);

    SceneObject* owner = SceneObject::Create("Owner");
    Tween::Delay(0.1f, [&] { ++fired; });
    Tween::Delay(0.1f, {});  // no action: nothing happens
    // The delayed action is not tied to any object, so destroying this one while it waits must not
    // cancel it.
    Destroy(owner);
    // 5 frames are 0.083 s, short of the delay; the 2 after them bring it to 0.117 s. The last 10
    // show that it does not fire again.
    Frames(5);
    EXPECT_EQ(fired, 1);
    Frames(2);
    EXPECT_EQ(fired, 2);
    Frames(10);
    EXPECT_EQ(fired, 2);
}

TEST_F(TweenTest, ObjectTweensDieWithTheirTargetAndKillByTarget) {
    SceneObject* a = SceneObject::Create("A");
    SceneObject* b = SceneObject::Create("B");
    Tween::LocalMove(a, {0, -90, 0}, 0.2f).SetEase(Ease::OutBack);
    Tween::LocalRotate(b, {0, 0, -90}, 0.2f);
    Tween::LocalScale(b, {2, 2, 2}, 0.2f);
    EXPECT_TRUE(Tween::IsTweening(a));
    // The count covers both tweens on b, its rotation and its scale, while the one on a goes on.
    EXPECT_EQ(Tween::Kill(b), 2);
    EXPECT_FALSE(Tween::IsTweening(b));
    Frames(6);
    // After 0.1 s, half the duration, out-back has already passed its target, so y is well beyond
    // -80.
    EXPECT_LT(a->LocalPosition().y, -80.0f);
    Destroy(a);
    Frames(3);  // the tween notices its target is gone and stops quietly
    EXPECT_EQ(Tween::Count(), 0u);
    // The scale tween was killed before any frame ran, so it never wrote to the object.
    EXPECT_EQ(b->LocalScale(), glm::vec3(1));
}

TEST_F(TweenTest, OutBackRotationOvershootsThenSettles) {
    SceneObject* btn = SceneObject::Create("settingBtn");
    float minZ = 0;
    Tween::LocalRotate(btn, {0, 0, -90}, 0.2f).SetEase(Ease::OutBack).OnUpdate([&] {
        glm::vec3 e = glm::degrees(glm::eulerAngles(btn->LocalRotation()));
        // Keeps the furthest angle reached. The final value alone would look the same for a curve
        // that never overshoots.
        minZ = std::min(minZ, e.z);
    });
    Frames(13);
    glm::vec3 e = glm::degrees(glm::eulerAngles(btn->LocalRotation()));
    EXPECT_NEAR(e.z, -90.0f, 1e-3);
    EXPECT_LT(minZ, -92.0f);
}

// The delay and each of the two passes take 0.1 s, so 5 frames are still inside the delay, 12
// reach the end of the way out, and 19 (0.317 s) are past the end of the way back. Completion is
// reported once for the whole, not once for each pass.
TEST_F(TweenTest, DelaysLoopsAndSequenceKill) {
    float v = 0;
    int completes = 0;
    Tween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.1f)
        .SetDelay(0.1f)
        .SetEase(Ease::Linear)
        .SetLoops(2, LoopType::Yoyo)
        .OnComplete([&] { ++completes; });
    Frames(5);
    EXPECT_EQ(v, 0.0f);  // still waiting
    Frames(7);
    EXPECT_NEAR(v, 1.0f, 0.05f);
    Frames(7);
    EXPECT_EQ(v, 0.0f);  // came back
    EXPECT_EQ(completes, 1);

    int hits = 0;
    Tween::NewSequence().AppendInterval(0.2f).AppendCallback([&] { ++hits; }).SetId("Show");
    Frames(3);
    // Comes after 0.05 s of an interval of 0.2 s, so killing the sequence must also drop the
    // callback still queued in it.
    Tween::Kill("Show");
    Frames(20);
    EXPECT_EQ(hits, 0);
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweens) {
    std::vector<int> steps;
    // A std::function, so that the lambda can call itself by name. The completion callback copies
    // n, because the call it belonged to has returned by the time the callback runs.
    std::function<void(int)> chain = [&](int n) {
        steps.push_back(n);
        if (n < 3)
            Tween::Value(0.0f, 1.0f, 0.05f, [](float) {}).SetId("chain").OnComplete([&, n] {
                // Has to come before the next link starts: that one uses the same tag, and a kill
                // after it would end the new tween and break the chain.
                Tween::Kill("chain");  // killing from inside a callback is safe
                chain(n + 1);
            });
    };
    chain(0);
    // Three tweens of 0.05 s need about 3 frames each, so 30 are plenty even if each starts a
    // frame late.
    Frames(30);
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Tween::Count(), 0u);
}

}  // namespace
