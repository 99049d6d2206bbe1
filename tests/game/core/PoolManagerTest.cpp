/*
 * Drives the object pool through real engine frames and checks which object each request returns.
 * Objects go from CreatePool to the caller and come back through RecycleObj, or through
 * RecyclePool after a delay; they then wait, inactive, in a queue under the last part of their
 * path. Destruction and delayed returns show only after frames have run, so the tests step the
 * world before they look. The pool is a singleton found or made on first use, which makes the
 * order of setup matter.
 */
#include <gtest/gtest.h>

#include "engine/scene/SceneManager.h"
#include "game/core/GameTest.h"
#include "game/core/PoolManager.h"

using crumble::PoolManager;

namespace {
// The world is declared before the pool pointer, so the engine is already running when Instance is
// first called.
class PoolManagerTest : public ::testing::Test {
protected:
    gametest::GameWorld world{CRUMBLE_TEST_DATA};
    PoolManager* pool = PoolManager::Instance();
};
}  // namespace

TEST_F(PoolManagerTest, SingletonLivesOnAPersistentNamedObject) {
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->Owner()->Name(), "(singleton) PoolManager");
    EXPECT_EQ(pool->Owner()->GetScene(), &world.engine->Scenes().PersistentScene());
    EXPECT_EQ(PoolManager::Instance(), pool);
    // The pool object is gone only after the next frame. From then on the quitting flag keeps
    // Instance from building a new pool.
    eng::Destroy(pool->Owner());
    world.Frame();
    EXPECT_TRUE(PoolManager::applicationIsQuitting);
    EXPECT_EQ(PoolManager::Instance(), nullptr) << "none after the instance was destroyed";
}

// Uses no fixture, because the fixture's call to Instance would create the singleton before these
// two components exist.
TEST(SingletonLookup, UsesAComponentOfTheScenesAndCreatesNoneWhenTwoExist) {
    gametest::GameWorld world;
    auto* a = eng::SceneObject::Create("A")->AddComponent<crumble::EnemyPool>();
    auto* b = eng::SceneObject::Create("B")->AddComponent<PoolManager>();
    PoolManager* found = PoolManager::Instance();
    EXPECT_TRUE(found == a || found == b) << "a subclass in the scene counts";
    EXPECT_EQ(world.engine->FindObject("(singleton) PoolManager"), nullptr);
}

// The queue lends an object only while at least two wait. With s1 alone queued a new object is
// made; once s2 joins, s1 goes out and s2 stays, hence the count of 1.
TEST_F(PoolManagerTest, HandsOutAQueuedObjectOnlyWhenTwoAreQueued) {
    auto* s1 = pool->CreatePool("Effect/Spark", nullptr);
    auto* s2 = pool->CreatePool("Effect/Spark", nullptr);
    ASSERT_TRUE(s1 && s2);
    EXPECT_NE(s1, s2);
    EXPECT_EQ(s1->Name(), "Spark");
    EXPECT_EQ(s2->Name(), "Spark");

    pool->RecycleObj(s1);
    EXPECT_FALSE(s1->ActiveSelf());
    EXPECT_EQ(s1->Parent(), pool->Owner());
    auto* s3 = pool->CreatePool("Effect/Spark", nullptr);
    EXPECT_NE(s3, s1) << "one queued object is never handed out";

    pool->RecycleObj(s2);
    auto* parent = eng::SceneObject::Create("Parent");
    // The key is the part after the slash, so Other/Spark draws from the queue that Effect/Spark
    // filled.
    auto* reused = pool->CreatePool("Other/Spark", parent);
    EXPECT_EQ(reused, s1) << "the oldest of two, under the same key from another path";
    EXPECT_TRUE(reused->ActiveSelf());
    EXPECT_EQ(reused->Parent(), parent);
    EXPECT_EQ(pool->QueuedCount("Spark"), 1u);

    auto* flash = pool->CreatePool("Flash", nullptr);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->Name(), "Flash") << "a path without a slash is its own key";
    EXPECT_EQ(pool->CreatePool("Effect/Missing", nullptr), nullptr);
}

TEST_F(PoolManagerTest, TimedPutBackHappensAtTheFirstCheckAfterTheDelay) {
    auto* obj = pool->CreatePool("Effect/Spark", nullptr);
    pool->RecyclePool(0.25f, obj);
    double putBackAt = -1;
    // The limit of 60 frames ends the loop if the object is never put back; putBackAt then stays
    // at -1 and the check below fails.
    for (int i = 0; i < 60 && putBackAt < 0; ++i) {
        world.Frame();
        if (!obj->ActiveSelf()) putBackAt = eng::Time::GameTime();
    }
    EXPECT_GT(putBackAt, 0.25);
    EXPECT_LT(putBackAt, 0.35) << "checks run every 0.1 s";
    EXPECT_EQ(pool->QueuedCount("Spark"), 1u);
    EXPECT_FALSE(pool->IsInvoking("UpdateRecycleList")) << "no check while nothing waits";

    auto* paused = pool->CreatePool("Effect/Spark", nullptr);
    pool->RecyclePool(0.25f, paused);
    eng::Time::SetTimeScale(0);
    world.Run(1);
    EXPECT_TRUE(paused->ActiveSelf()) << "game time stands still";
    eng::Time::SetTimeScale(1);
    // 0.4 s covers the whole delay of 0.25 s plus one check interval of 0.1 s.
    world.Run(0.4);
    EXPECT_FALSE(paused->ActiveSelf());
}

TEST_F(PoolManagerTest, ClearPoolDestroysQueuedObjectsAndKeepsTemplates) {
    auto* a = pool->CreatePool("Effect/Spark", nullptr);
    auto* b = pool->CreatePool("Effect/Spark", nullptr);
    auto* f = pool->CreatePool("Flash", nullptr);
    // Handles can still be asked whether their object lives after it is destroyed, where the raw
    // pointers would dangle.
    eng::Handle<eng::SceneObject> ha(a), hb(b), hf(f);
    pool->RecycleObj(a);
    pool->RecycleObj(b);
    pool->RecycleObj(f);
    pool->ClearPool("Flash");
    world.Frame();
    EXPECT_FALSE(hf.IsAlive());
    EXPECT_TRUE(ha.IsAlive());
    pool->ClearPool();
    world.Frame();
    EXPECT_FALSE(ha.IsAlive());
    EXPECT_FALSE(hb.IsAlive());
    EXPECT_EQ(pool->QueuedCount("Spark"), 0u);

    // The template comes from the pool's cache even when the resource is gone now.
    eng::Resources::SetAssetsRoot("/nonexistent");
    // Both the root and the resource cache have to go; otherwise the engine could still supply the
    // template and the pool's own cache would not be tested.
    eng::Resources::ClearCache();
    auto* again = pool->CreatePool("Effect/Spark", nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Name(), "Spark");
}
