// The collision rules of blocks, driven by contacts of chosen impulse, and the breaks
// themselves: what replaces a block, with which push, and that a block breaks once.

#include <set>

#include "engine/physics/PhysicsWorld.h"
#include "game/gameplay/crash/BreakItem.h"
#include "game/gameplay/crash/CrashTest.h"

using crashtest::Fate;
using crumble::ItemBase;
using Kind = crumble::ItemBase::ItemName;

namespace {

// What the block under test strikes. MakeOther tells the kinds apart by tag, collider, body and
// ancestor alone, so a new value needs its own case there.
enum class Other { Block, SturdyBlock, Ground, Chip, ChipUnderBlock, Figure };

// One row of the table. `self` is the expected fate of the block whose rule runs, `other_` that of
// the thing it strikes. For ChipUnderBlock, `other_` speaks of the block that holds the chip, not
// of the chip.
struct RuleCase {
    const char* name;
    bool sturdy;  // the block whose rule runs
    Other other;
    float impulse;
    Fate self, other_;
};

// Returns the object the contact is made with. For ChipUnderBlock that is the chip, so a caller
// who wants the block has to go to its parent.
eng::SceneObject* MakeOther(eng::SceneObject* level, Other kind) {
    switch (kind) {
        case Other::Block:
            return crashtest::MakeBlock(level, Kind::Square, {3, 0, 0});
        case Other::SturdyBlock:
            return crashtest::MakeBlock(level, Kind::Square, {3, 0, 0}, true);
        case Other::Ground: {
            // The name matters: ImpulseTable looks for "Floor" at the end to see that the ground
            // outlives the hit.
            auto* g = crashtest::NewObject("Floor", level);
            g->SetTag("Ground");
            g->AddComponent<eng::BoxCollider>();
            return g;
        }
        case Other::Chip: {
            auto* c = crashtest::NewObject("chip", level);
            c->SetTag("ChipBlock");
            c->AddComponent<eng::Rigidbody>();
            return c;
        }
        case Other::ChipUnderBlock: {
            // A chip whose ancestor is a block (a chip lodged in a block's hierarchy).
            auto* holder = crashtest::MakeBlock(level, Kind::Square, {3, 0, 0});
            // Hung under the holder rather than under the level, and given no body of its own,
            // unlike the loose chip above.
            auto* c = crashtest::NewObject("chip", holder);
            c->SetTag("ChipBlock");
            return c;
        }
        case Other::Figure: {
            // No tag and no Player component: the row shows what the rule does with a moving body
            // that is neither block, ground nor chip.
            auto* f = crashtest::NewObject("Figure", level);
            f->AddComponent<eng::Rigidbody>();
            return f;
        }
    }
    // Reached only by a value outside the enum, since each listed kind returns from its own case.
    return nullptr;
}

}  // namespace

TEST(CrashCollisionRules, ImpulseTable) {
    // The pairs 350/351, 900/901 and 400/401 sit on both sides of a limit and show that the limit
    // itself still belongs to the milder outcome. The remaining rows stay well away from the
    // limits and tell what is struck apart: at 600 a chip inside a block leaves its holder whole,
    // at 1000 both turn to dust.
    const RuleCase cases[] = {
        {"350 breaks nothing", false, Other::Block, 350, Fate::Whole, Fate::Whole},
        {"351 chips both", false, Other::Block, 351, Fate::Chips, Fate::Chips},
        {"900 still chips", false, Other::Block, 900, Fate::Chips, Fate::Chips},
        {"901 dusts both", false, Other::Block, 901, Fate::Particles, Fate::Particles},
        {"ordinary rule chips a sturdy one too", false, Other::SturdyBlock, 500, Fate::Chips,
         Fate::Chips},
        {"floor landing 500", false, Other::Ground, 500, Fate::Chips, Fate::Whole},
        {"floor landing 1000", false, Other::Ground, 1000, Fate::Particles, Fate::Whole},
        {"chip strike 600", false, Other::Chip, 600, Fate::Chips, Fate::Whole},
        {"chip strike 1000", false, Other::Chip, 1000, Fate::Particles, Fate::Whole},
        {"chip in a block 600", false, Other::ChipUnderBlock, 600, Fate::Chips, Fate::Whole},
        {"chip in a block 1000", false, Other::ChipUnderBlock, 1000, Fate::Particles,
         Fate::Particles},
        {"figure hit 600", false, Other::Figure, 600, Fate::Chips, Fate::Whole},
        {"sturdy 400 holds", true, Other::Block, 400, Fate::Whole, Fate::Whole},
        {"sturdy 401 chips itself only", true, Other::Block, 401, Fate::Chips, Fate::Whole},
        {"sturdy never dusts by collision", true, Other::Block, 5000, Fate::Chips, Fate::Whole},
        {"sturdy on the floor", true, Other::Ground, 450, Fate::Chips, Fate::Whole},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row, so no broken block or replacement of an earlier row can be
        // found by the searches below.
        crashtest::World world(crashtest::TestAssets());
        auto* level = crashtest::NewObject("Level");
        // A Pillar, while the other blocks are Squares, so the search by name at the end can only
        // mean this block.
        auto* self = crashtest::MakeBlock(level, Kind::Pillar, {0, 0, 0}, c.sturdy);
        auto* other = MakeOther(level, c.other);
        world.Frame();

        // The contact is built by hand and passed straight to the rule. The impulse is therefore
        // exact, which a simulated fall could not promise at 350 against 351.
        eng::Contact contact = crashtest::ContactWith(other, c.impulse);
        // The flag that built the block also picks the component. The pointer is used unchecked,
        // so the two have to agree.
        if (c.sturdy)
            self->GetComponent<crumble::KeepBlockCrashCheck>()->OnContactBegin(contact);
        else
            self->GetComponent<crumble::CrashCheck>()->OnContactBegin(contact);

        // Fates are compared as names so that a failure prints words. This has to come before the
        // next frame, while a broken block can still be asked.
        EXPECT_STREQ(crashtest::FateName(crashtest::FateOf(self)), crashtest::FateName(c.self));
        eng::SceneObject* otherBlock = other;
        if (c.other == Other::ChipUnderBlock) otherBlock = other->Parent();
        EXPECT_STREQ(crashtest::FateName(crashtest::FateOf(otherBlock)),
                     crashtest::FateName(c.other_));
        // A broken block leaves the scene at the end of the frame; its replacement stays.
        bool broke = c.self != Fate::Whole;
        world.Frame();
        // The replacement carries another name, such as Pillar_Break, so finding the plain kind
        // name means the block itself is still there.
        EXPECT_EQ(level->Find(ItemBase::KindName(Kind::Pillar)) != nullptr, !broke);
        if (c.other == Other::Ground) {
            EXPECT_NE(level->Find("Floor"), nullptr);
        }
    }
}

// The two blocks are of different kinds, so the replacements of each can be counted by name.
TEST(CrashCollisionRules, BothSidesOfOneContactBreakEachBlockOnce) {
    crashtest::World world(crashtest::TestAssets());
    auto* level = crashtest::NewObject("Level");
    auto* a = crashtest::MakeBlock(level, Kind::Pillar, {-2, 0, 0});
    auto* b = crashtest::MakeBlock(level, Kind::Platform, {2, 0, 0});
    world.Frame();
    // Only the difference is tested later, so sounds made while setting up do not count.
    int sounds = crashtest::SoundsPlayed();
    // The physics delivers the contact to both blocks; each rule breaks both.
    a->GetComponent<crumble::CrashCheck>()->OnContactBegin(crashtest::ContactWith(b, 500));
    // Both blocks are already broken when this second call comes. They can still be used because
    // they leave the scene only at the end of the frame. An impulse of 500 lies between 351 and
    // 900, hence chips for both.
    b->GetComponent<crumble::CrashCheck>()->OnContactBegin(crashtest::ContactWith(a, 500));
    EXPECT_EQ(crashtest::CountChildren(level, "Pillar_Break"), 1);
    EXPECT_EQ(crashtest::CountChildren(level, "Platform_Break"), 1);
    // Two callbacks that each break two blocks make four requests, yet one sound per block is
    // heard.
    EXPECT_EQ(crashtest::SoundsPlayed() - sounds, 2);
}

// The first request wins: whatever a later one in the same frame asks for, it adds neither an
// effect nor a sound.
TEST(CrashBreaks, TwoRequestsInOneFrameGiveOneEffectAndOneSound) {
    struct Case {
        const char* name;
        bool firstToChips, secondToChips;
    } cases[] = {{"dust then dust", false, false},
                 {"chips then chips", true, true},
                 {"dust then chips", false, true},
                 {"chips then dust", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        crashtest::World world(crashtest::TestAssets());
        auto* level = crashtest::NewObject("Level");
        auto* block = crashtest::MakeBlock(level, Kind::Roof, {1, 2, 0});
        world.Frame();
        int sounds = crashtest::SoundsPlayed();
        auto* item = block->GetComponent<ItemBase>();
        // No frame runs between the two requests, so the second one reaches a block that is broken
        // but not yet removed.
        for (bool chips : {c.firstToChips, c.secondToChips}) {
            if (chips)
                item->BreakToChip();
            else
                item->BreakToParticle();
        }
        // Both kinds of effect are added up, so "dust then chips" would give 2 if the second
        // request went through as well.
        int effects = crashtest::CountChildren(level, "BreakParticle_Roof") +
                      crashtest::CountChildren(level, "Roof_Break");
        EXPECT_EQ(effects, 1);
        EXPECT_EQ(crashtest::SoundsPlayed() - sounds, 1);
        // The sum above cannot tell which effect was made; this shows that it is the one asked for
        // first.
        EXPECT_EQ(
            crashtest::CountChildren(level, c.firstToChips ? "Roof_Break" : "BreakParticle_Roof"),
            1);
    }
}

TEST(CrashBreaks, ReplacementTakesTheBlocksPlacementUnderItsParent) {
    crashtest::World world(crashtest::TestAssets());
    auto* level = crashtest::NewObject("Level");
    // With the parent off the origin, local and world positions differ by one in y, so a
    // replacement that mixed them up would miss by that much.
    level->SetPosition({0, 1, 0});
    auto* block = crashtest::MakeBlock(level, Kind::Triangle, {2, 3, -1});
    block->SetLocalRotation(eng::SceneObject::EulerToQuat({0, 35, 0}));
    block->SetLocalScale({1, 1.5f, 1});
    world.Frame();
    // Taken before the break, so the comparison does not lean on the block afterwards.
    glm::vec3 pos = block->Position();
    glm::quat rot = block->Rotation();
    block->GetComponent<ItemBase>()->BreakToParticle();
    eng::SceneObject* fx = level->Find("BreakParticle_Triangle");
    ASSERT_NE(fx, nullptr);
    EXPECT_NEAR(glm::distance(fx->Position(), pos), 0, 1e-4);
    // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1;
    // its absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(fx->Rotation(), rot)), 1, 1e-4);
    EXPECT_EQ(fx->LocalScale(), glm::vec3(1, 1.5f, 1));
}

TEST(CrashBreaks, ChipsArePushedOutwardEachWithItsOwnFactor) {
    crashtest::World world(crashtest::TestAssets());
    auto* physics = world.engine->GetSystem<eng::PhysicsWorld>();
    // Without gravity the push is the only source of speed, which is what lets the test expect
    // zero in y.
    physics->SetGravity({0, 0, 0});
    auto* level = crashtest::NewObject("Level");
    auto* block = crashtest::MakeBlock(level, Kind::Pillar, {0, 0, 6});  // outward = +z
    world.Frame();
    crashtest::RunInFrame(world, [&] { block->GetComponent<ItemBase>()->BreakToChip(); });
    eng::SceneObject* broken = level->Find("Pillar_Break");
    ASSERT_NE(broken, nullptr);
    // One set shown, the other left off.
    int shown = 0;
    eng::SceneObject* set = nullptr;
    // The comma keeps both actions under the one `if`. `set` ends as the last active child, and
    // the check below makes sure it is the only one.
    for (size_t i = 0; i < broken->ChildCount(); ++i)
        if (broken->Child(i)->ActiveSelf()) ++shown, set = broken->Child(i);
    ASSERT_EQ(shown, 1);
    world.engine->Step(0.02);  // the one physics step that carries the push
    std::set<int> factors;
    for (auto* body : set->GetComponentsInChildren<eng::Rigidbody>()) {
        glm::vec3 v = body->Velocity();
        // dv = F x factor x dt / m with F = 500 N, dt = 0.02 s, m = 2 kg.
        float factor = v.z * body->Mass() / (500 * 0.02f);
        // At 2 kg the speed is 500 x factor x 0.02 / 2 = 5 x factor, so the range 0.8 to 1.3 means
        // about 4 to 6.5 units a second. The small margin takes up float rounding.
        EXPECT_GE(factor, 0.8f - 1e-3f);
        EXPECT_LT(factor, 1.3f + 1e-3f);
        EXPECT_NEAR(v.x, 0, 1e-4);
        EXPECT_NEAR(v.y, 0, 1e-4);
        // Kept in thousandths, so 1.0372 becomes 1037. Chips closer than that may merge, which
        // does no harm as two distinct values are enough.
        factors.insert(int(factor * 1000));
    }
    EXPECT_GT(factors.size(), 1u) << "every chip draws its own factor";
}

// The push points from the world origin to the block, so a block at the origin has no direction to
// give. Normalising that zero vector would yield NaN speeds, and those would fail the comparison
// below too.
TEST(CrashBreaks, BlockAtTheOriginGivesItsChipsNoPush) {
    crashtest::World world(crashtest::TestAssets());
    world.engine->GetSystem<eng::PhysicsWorld>()->SetGravity({0, 0, 0});
    auto* level = crashtest::NewObject("Level");
    auto* block = crashtest::MakeBlock(level, Kind::Square, {0, 0, 0});
    world.Frame();
    crashtest::RunInFrame(world, [&] { block->GetComponent<ItemBase>()->BreakToChip(); });
    world.engine->Step(0.02);
    // Searches from the level down, not from one set of chips, so no body found under it may have
    // been set moving.
    for (auto* body : level->GetComponentsInChildren<eng::Rigidbody>())
        EXPECT_NEAR(glm::length(body->Velocity()), 0, 1e-5) << body->Owner()->Path();
}
