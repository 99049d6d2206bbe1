/*
 * Samples hand-built animation curves at chosen times and parses one clip description from JSON,
 * all without an engine. The curve tests add keys, evaluate, and compare within a tolerance. The
 * clip test mixes good and bad parts in one document, because parsing must keep the good ones and
 * report the rest through the error list.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationCurve.h"

using namespace eng;
using nlohmann::json;

namespace {
// AddKey reads its values through a pointer; with one component per key, the address of a single
// float is enough.
AnimationCurve Curve1(CurveInterp interp, std::initializer_list<std::pair<float, float>> keys) {
    AnimationCurve c(1, interp);
    for (auto [t, v] : keys) c.AddKey(t, &v);
    return c;
}
float At(const AnimationCurve& c, float t) {
    float v = 0;
    c.Evaluate(t, &v);
    return v;
}
}  // namespace

TEST(AnimationCurveTest, InterpolationModes) {
    auto lin = Curve1(CurveInterp::Linear, {{0, 0}, {1, 10}, {2, 0}});
    auto con = Curve1(CurveInterp::Constant, {{0, 0}, {1, 10}, {2, 0}});
    auto smo = Curve1(CurveInterp::Smooth, {{0, 0}, {1, 10}, {3, 10}});
    struct Case {
        const AnimationCurve* c;
        float t, expect;
    };
    // Outside the keys the end values hold: t = -1 and t = 9 both give 0 on the linear curve. A
    // constant curve keeps the earlier key right up to the next one, so 0.99 still gives 0 and 1
    // gives 10.
    for (Case k : std::vector<Case>{{&lin, -1, 0},
                                    {&lin, 0.25f, 2.5f},
                                    {&lin, 1.5f, 5},
                                    {&lin, 9, 0},
                                    {&con, 0.99f, 0},
                                    {&con, 1, 10},
                                    {&con, 1.5f, 10},
                                    {&smo, 0, 0},
                                    {&smo, 1, 10},
                                    {&smo, 3, 10}})
        EXPECT_NEAR(At(*k.c, k.t), k.expect, 1e-4f) << "t=" << k.t;
    // Smooth eases out of the first key (flat start) and stays within the keys on a plateau.
    EXPECT_LT(At(smo, 0.1f), 1.0f);
    for (float t = 1; t <= 3; t += 0.1f) EXPECT_NEAR(At(smo, t), 10, 0.8f) << t;
}

TEST(AnimationCurveTest, QuaternionKeysTurnAlongTheShortArc) {
    AnimationCurve c(4, CurveInterp::Linear, true);
    glm::quat a = glm::angleAxis(0.0f, glm::vec3(0, 1, 0));
    // A quaternion and its negative are the same rotation, but blending their components as they
    // stand would swing the long way round. The curve has to allow for the sign to pass through 45
    // degrees at half time.
    glm::quat b =
        -glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));  // same turn, other sign
    float ka[4] = {a.x, a.y, a.z, a.w}, kb[4] = {b.x, b.y, b.z, b.w};
    c.AddKey(0, ka);
    c.AddKey(1, kb);
    float v[4];
    c.Evaluate(0.5f, v);
    // Keys are stored x, y, z, w, while this glm constructor takes w first.
    glm::quat mid(v[3], v[0], v[1], v[2]);
    float angle = glm::degrees(glm::angle(mid));
    // The result may carry either sign, so 315 degrees counts as 45.
    EXPECT_NEAR(std::min(angle, 360 - angle), 45.0f, 0.1f);
}

TEST(AnimationClipTest, ParsesCurvesAndEventsAndReportsBadParts) {
    // Three curves are bad: an unknown property, a scale with two values where three are needed,
    // and keys that run backwards. The third event has no time and a number for its function. Two
    // curves and two events survive.
    json doc = json::parse(R"({
      "loop": true,
      "curves": [
        { "path": "Arm", "property": "localPosition", "keys": [[0, 0, 0, 0], [2, 0, 1, 0]] },
        { "property": "noSuchThing", "keys": [[0, 1]] },
        { "property": "localScale", "keys": [[0, 1, 1]] },
        { "property": "Fader.alpha", "keys": [[1, 0], [0, 1]] },
        { "property": "active", "interp": "smooth", "keys": [[0, 1], [1, 0]] } ],
      "events": [ { "time": 1.5, "function": "Late" }, { "time": 0.5, "function": "Early", "arg": "x" },
                  { "function": 3 } ] })");
    std::vector<std::string> errors;
    auto clip = AnimationClip::Parse(doc, "Animations/Test", &errors);
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->Loop());
    EXPECT_FLOAT_EQ(clip->Length(), 2.0f) << "length defaults to the last key";
    ASSERT_EQ(clip->Curves().size(), 2u);
    EXPECT_EQ(clip->Curves()[0].path, "Arm");
    EXPECT_EQ(clip->Curves()[1].curve.Interp(), CurveInterp::Constant) << "flags always step";
    ASSERT_EQ(clip->Events().size(), 2u);
    // Events come out sorted by time, although the document lists the later one first.
    EXPECT_EQ(clip->Events()[0].function, "Early");
    EXPECT_EQ(clip->Events()[0].arg, "x");
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_NE(errors[0].find("noSuchThing"), std::string::npos);
    EXPECT_NE(errors[1].find("localScale"), std::string::npos);
    EXPECT_NE(errors[2].find("time order"), std::string::npos);
    // Events are counted from zero, so the third is "event 2".
    EXPECT_NE(errors[3].find("event 2"), std::string::npos);
    for (auto& e : errors) EXPECT_EQ(e.rfind("Animations/Test", 0), 0u) << e;
}
