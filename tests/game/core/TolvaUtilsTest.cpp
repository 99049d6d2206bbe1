/*
 * Checks the shared helpers for click throttling, random draws, object lookup, delayed actions,
 * template creation and child handling. The fixture builds a world on the test data, and tests
 * step its clock themselves, so limits in time can be checked at exact moments. Random helpers are
 * judged by what holds for any seed, such as range, coverage and absence of repeats, with wide
 * margins where chance plays a part. Several helpers keep state between calls: click times per
 * key, the caller's IntSet and the template cache.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/core/GameTest.h"
#include "game/core/TolvaUtils.h"

using crumble::IntSet;
using crumble::TolvaUtils;

namespace {
class TolvaUtilsTest : public ::testing::Test {
protected:
    gametest::GameWorld world{CRUMBLE_TEST_DATA};
};

// New children go to the end, so the order of calls sets the sibling order on which the search
// test depends.
eng::SceneObject* Child(eng::SceneObject* parent, const std::string& name) {
    auto* o = eng::SceneObject::Create(name);
    o->SetParent(parent, false);
    return o;
}
}  // namespace

TEST_F(TolvaUtilsTest, CanClickMeasuresTheWindowFromTheLastAcceptedClick) {
    // Real time advances in exact quarter seconds so that "exactly t later" is exact.
    struct Case {
        double at;  // real seconds since the first click
        bool accepted;
    };
    // Shows that the limit is exclusive and that refused clicks do not restart the window. At 0.5
    // exactly the interval has passed and the click is still refused. At 0.75 it is accepted,
    // although the refused click was only 0.25 earlier. That click restarts the window, so 1.0 is
    // refused and 1.5, being 0.75 later, is accepted.
    const Case cases[] = {{0, true},    {0.25, false}, {0.5, false},
                          {0.75, true}, {1.0, false},  {1.5, true}};
    double now = 0;
    for (const Case& c : cases) {
        while (now < c.at) {
            world.Frame(0.25);
            now += 0.25;
        }
        EXPECT_EQ(TolvaUtils::CanClick("next", 0.5f), c.accepted) << "at " << c.at;
    }
}

TEST_F(TolvaUtilsTest, CanClickKeysAreIndependentExceptTheDefaultKey) {
    EXPECT_TRUE(TolvaUtils::CanClick("rate", 0.5f));
    EXPECT_TRUE(TolvaUtils::CanClick("share", 0.5f)) << "another key, same instant";
    EXPECT_FALSE(TolvaUtils::CanClick("rate", 0.5f));
    EXPECT_TRUE(TolvaUtils::CanClick(0.5f));
    EXPECT_FALSE(TolvaUtils::CanClick("_default_", 0.5f)) << "keyless clicks use _default_";
    EXPECT_TRUE(TolvaUtils::CanClick("Rate", 0.5f)) << "keys are case-sensitive";
}

TEST_F(TolvaUtilsTest, RandomIntNotRepeatYieldsEachValueOncePerCycle) {
    // The caller's set holds what the current cycle has already drawn, so the same set has to be
    // passed to each call.
    IntSet set;
    std::set<int> firstCycle;
    for (int i = 0; i < 5; ++i) firstCycle.insert(TolvaUtils::RandomIntNotRepeat(1, 5, set));
    EXPECT_EQ(firstCycle, (std::set<int>{1, 2, 3, 4, 5}));
    int sixth = TolvaUtils::RandomIntNotRepeat(1, 5, set);
    // After five draws the set holds 1 to 5; the sixth empties it and leaves only its own value,
    // hence a count of one.
    EXPECT_EQ(set.Count(), 1u) << "a full set starts a new cycle";
    EXPECT_TRUE(set.Contains(sixth));

    // Over many cycles no value repeats inside a cycle.
    for (int cycle = 0; cycle < 50; ++cycle) {
        IntSet s;
        std::set<int> seen;
        // The range from -3 to 3 has seven values, negatives and zero included, so seven draws
        // must give seven different ones.
        for (int i = 0; i < 7; ++i) seen.insert(TolvaUtils::RandomIntNotRepeat(-3, 3, s));
        ASSERT_EQ(seen.size(), 7u);
    }

    IntSet all = TolvaUtils::RandomIntNotRepeat(0, 3);
    EXPECT_EQ(std::set<int>(all.begin(), all.end()), (std::set<int>{0, 1, 2, 3}));
}

TEST_F(TolvaUtilsTest, RandomDrawsStayInRangeAndCoverIt) {
    // Both bounds are inclusive, so equal bounds leave a single possible value.
    EXPECT_EQ(TolvaUtils::RandomInt(3, 3), 3);
    int ones = 0;
    std::set<int> opp;
    for (int i = 0; i < 2000; ++i) {
        int v = TolvaUtils::RandomInt(0, 1);
        ASSERT_TRUE(v == 0 || v == 1);
        ones += v;
        opp.insert(TolvaUtils::RandomIntOPP(1, 3));
    }
    // For 2000 fair draws the standard deviation is about 22, so a margin of 150 is more than six
    // deviations and practically never fails by chance.
    EXPECT_NEAR(ones, 1000, 150);
    // The sign is random and the size stays within 1 to 3, so zero and values such as -4 must not
    // appear.
    EXPECT_EQ(opp, (std::set<int>{-3, -2, -1, 1, 2, 3}));
}

TEST_F(TolvaUtilsTest, RandomListHelpersHandleEmptyAndSingleLists) {
    EXPECT_EQ(TolvaUtils::RandomList(std::vector<std::string>{}), "");
    // The only element is also the excluded one; the helper has to return it instead of searching
    // forever for another.
    EXPECT_EQ(
        TolvaUtils::RandomListNotRepeat(std::vector<std::string>{"only"}, std::string("only")),
        "only");
    std::vector<int> two{7, 9};
    // With 7 excluded only 9 remains. A hundred rounds keep a helper that ignores the exclusion
    // from passing by luck.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(TolvaUtils::RandomListNotRepeat(two, 7), 9);

    // Sorted and with a repeated 2, so sorting the shuffled copy and comparing shows that no
    // element was lost or doubled. The order itself is not checked, as a shuffle may return the
    // original one.
    std::vector<int> list{1, 2, 2, 3, 4, 5};
    auto shuffled = list;
    TolvaUtils::Reshuffle(shuffled);
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, list);
    std::vector<int> empty;
    TolvaUtils::Reshuffle(empty);
    EXPECT_TRUE(empty.empty());
}

TEST_F(TolvaUtilsTest, DescendantSearchPrefersDirectChildrenThenSubtreesInOrder) {
    // Root(B) -> A -> B(deep), X -> Y -> Z ; Root -> B(direct, inactive), C -> Z
    auto* root = eng::SceneObject::Create("B");
    auto* a = Child(root, "A");
    auto* deepB = Child(a, "B");
    auto* x = Child(a, "X");
    auto* y = Child(x, "Y");
    auto* zUnderY = Child(y, "Z");
    auto* directB = Child(root, "B");
    directB->SetActive(false);
    auto* c = Child(root, "C");
    // This Z lies two levels below the root and the one under Y four, so expecting the latter
    // shows that the search goes depth first and does not take the nearest match.
    Child(c, "Z");
    auto* lone = eng::SceneObject::Create("Lone");
    auto* la = Child(lone, "A");
    auto* laB = Child(la, "B");

    struct Case {
        eng::SceneObject* parent;
        const char* name;
        eng::SceneObject* expected;
    };
    const Case cases[] = {
        {root, "B", directB},     // a direct child wins over a deeper one, even inactive
        {lone, "B", laB},         // only the child's child matches
        {root, "Z", zUnderY},     // the first child's whole subtree before the second's
        {a, "B", deepB},          //
        {lone, "Lone", nullptr},  // the parent itself never matches
        {root, "b", nullptr},     // exact, case-sensitive
        {nullptr, "B", nullptr},  // absent parent
    };
    for (const Case& k : cases)
        EXPECT_EQ(TolvaUtils::FindSceneObjectByNameInAllChildren(k.parent, k.name), k.expected)
            << k.name;
    EXPECT_EQ(TolvaUtils::FindSceneObject("Lone", "B"), laB);
    lone->SetActive(false);
    EXPECT_EQ(TolvaUtils::FindSceneObject("Lone", "B"), nullptr)
        << "global lookup sees active only";
}

TEST_F(TolvaUtilsTest, DelayActionRunsOnceInALaterFrameAfterItsDelay) {
    // The delayed actions write to these locals by reference, so they must have fired before the
    // test returns.
    int runs = 0;
    double firedAt = -1;
    TolvaUtils::DelayAction(
        [&] {
            ++runs;
            firedAt = eng::Time::GameTime();
        },
        0.5f);
    TolvaUtils::DelayAction(nullptr, 0.1f);  // nothing to run: harmless
    int zeroRuns = 0;
    TolvaUtils::DelayAction([&] { ++zeroRuns; }, 0);
    EXPECT_EQ(zeroRuns, 0) << "never inside the call";
    world.Frame();
    EXPECT_EQ(zeroRuns, 1);
    while (eng::Time::GameTime() < 0.49) {
        world.Frame();
        // The last pass of the loop can land on 0.5 itself, where firing is right, so earliness is
        // only checked before that point. The small margin absorbs rounding in the summed frame
        // times.
        if (eng::Time::GameTime() < 0.5 - 1e-6) {
            ASSERT_EQ(runs, 0) << "early at " << eng::Time::GameTime();
        }
    }
    world.Run(0.1);
    EXPECT_EQ(runs, 1);
    EXPECT_GE(firedAt, 0.5 - 1e-6);
    // Actions fire on frame boundaries, so one may be late by up to one frame of a sixtieth of a
    // second.
    EXPECT_LT(firedAt, 0.5 + 1.0 / 60 + 1e-6);
    world.Run(1);
    EXPECT_EQ(runs, 1);
}

TEST_F(TolvaUtilsTest, InstantiateTemplatePlacesAndCachesByPath) {
    auto* first = TolvaUtils::InstantiateTemplate("Effect/Spark");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(TolvaUtils::List.count("Effect/Spark"), 1u);

    auto* parent = eng::SceneObject::Create("Parent");
    parent->SetPosition({10, 0, 0});
    auto* local = TolvaUtils::InstantiateTemplate("Effect/Spark", parent);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->Parent(), parent);
    // Without a given position, the template's own is taken as local to the parent. Had the world
    // position been kept, the local x would be 1 - 10 = -9.
    EXPECT_EQ(local->LocalPosition(), glm::vec3(1, 2, 3));
    auto* at =
        TolvaUtils::InstantiateTemplate("Effect/Spark", {0, 5, 0}, glm::quat(1, 0, 0, 0), parent);
    ASSERT_NE(at, nullptr);
    // A position passed in is a world position, so the parent's offset of 10 must not be added.
    // The tolerance covers rounding on the way through the parent's transform.
    EXPECT_NEAR(glm::distance(at->Position(), glm::vec3(0, 5, 0)), 0, 1e-5);

    eng::LogCapture log;
    EXPECT_EQ(TolvaUtils::InstantiateTemplate("Effect/Nothing"), nullptr);
    EXPECT_TRUE(log.Contains("Effect/Nothing"));
    EXPECT_EQ(TolvaUtils::List.count("Effect/Nothing"), 1u) << "the empty result is cached too";
}

TEST_F(TolvaUtilsTest, AddChildAndChildHelpers) {
    auto* parent = eng::SceneObject::Create("P");
    parent->SetLayer(8);
    auto* child = eng::SceneObject::Create("C");
    // Scale and position start away from their defaults, so the resets made by AddChild can be
    // seen.
    child->SetLocalScale({2, 2, 2});
    child->SetPosition({4, 4, 4});
    TolvaUtils::AddChild(parent, child);
    EXPECT_EQ(child->Parent(), parent);
    EXPECT_EQ(child->Layer(), 8);
    EXPECT_EQ(child->LocalPosition(), glm::vec3(0));
    EXPECT_EQ(child->LocalScale(), glm::vec3(1));
    auto* second = Child(parent, "D");
    TolvaUtils::DisableAllChildren(parent);
    EXPECT_FALSE(child->ActiveSelf());
    EXPECT_FALSE(second->ActiveSelf());
    TolvaUtils::DestoryAllChildren(parent);
    // Code that counts children right after this call still sees the old ones; they are gone only
    // after the next frame.
    EXPECT_EQ(parent->ChildCount(), 2u) << "destruction waits for the end of the frame";
    world.Frame();
    EXPECT_EQ(parent->ChildCount(), 0u);
}
