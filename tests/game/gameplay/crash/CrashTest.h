#pragma once
// Helpers for crash-mode tests: blocks and figures built in code (so the rules are tested
// apart from the tuned art), contacts with a chosen impulse, and a count of what a break
// left behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contact.h"
#include "engine/physics/Rigidbody.h"
#include "game/audio/Sound2D.h"
#include "game/core/GameApplication.h"
#include "game/core/GameTest.h"
#include "game/gameplay/crash/CrashCheck.h"
#include "game/gameplay/crash/ItemBase.h"
#include "support/TempDir.h"

namespace crashtest {

inline std::filesystem::path TestAssets() {
    return std::filesystem::path(CRUMBLE_TEST_DATA);
}

// The shipped assets with the crash layouts of the test data's folder `layouts` in place of
// the shipped ones: a folder of links made once per folder and test binary, removed when it
// ends.
inline const std::filesystem::path& LayoutsAssets(const std::string& layouts) {
    namespace fs = std::filesystem;
    struct Root {
        explicit Root(const std::string& layouts) {
            fs::path from = fs::path(CRUMBLE_SOURCE_DIR) / "assets";
            fs::path to = dir.Path();
            // Every entry linked but the folder on the way down to the layouts.
            for (const char* keep : {"Resources", "Entities", "Prefabs"}) {
                fs::create_directories(to / keep);
                for (auto& e : fs::directory_iterator(from))
                    if (e.path().filename() != keep)
                        fs::create_symlink(e.path(), to / e.path().filename());
                from /= keep;
                to /= keep;
            }
            for (auto& e : fs::directory_iterator(from))
                if (e.path().filename() != "CrashLevel")
                    fs::create_symlink(e.path(), to / e.path().filename());
            fs::create_directory_symlink(TestAssets() / layouts, to / "CrashLevel");
        }
        test::TempDir dir;
    };
    static std::map<std::string, std::unique_ptr<Root>> roots;
    auto& root = roots[layouts];
    if (!root) root = std::make_unique<Root>(layouts);
    return root->dir.Path();
}

// The game's first five layouts (FormerLayouts), on which the level flow tests were written.
inline const std::filesystem::path& FormerLayoutsAssets() {
    return LayoutsAssets("FormerLayouts");
}

// A game world with its application root (which carries the sound players).
struct World : gametest::GameWorld {
    explicit World(const std::filesystem::path& assets = gametest::GameAssets())
        : GameWorld(assets) {
        crumble::GameApplication::Instance();
    }
};

// A contact that began with `other` at `impulse` N·s.
inline eng::Contact ContactWith(eng::SceneObject* other, float impulse) {
    eng::Contact c;
    c.otherObject = other;
    c.impulse = impulse;
    return c;
}

// An object under `parent`, inactive until the caller has set it up (then SetActive(true)).
inline eng::SceneObject* NewObject(const std::string& name, eng::SceneObject* parent = nullptr) {
    auto* o = eng::SceneObject::Create(name);
    if (parent) o->SetParent(parent, false);
    return o;
}

// A block of `kind` with its rule; sturdy blocks carry KeepBlockCrashCheck.
inline eng::SceneObject* MakeBlock(eng::SceneObject* parent, crumble::ItemBase::ItemName kind,
                                   glm::vec3 pos, bool sturdy = false) {
    auto* o = NewObject(crumble::ItemBase::KindName(kind), parent);
    o->SetLocalPosition(pos);
    o->AddComponent<eng::BoxCollider>();
    o->AddComponent<eng::Rigidbody>()->SetMass(60);
    o->AddComponent<crumble::ItemBase>()->itemName = kind;
    if (sturdy)
        o->AddComponent<crumble::KeepBlockCrashCheck>();
    else
        o->AddComponent<crumble::CrashCheck>();
    return o;
}

// How a block ended: still whole, broken into chips or into particles.
enum class Fate { Whole, Chips, Particles };

inline const char* FateName(Fate f) {
    return f == Fate::Whole ? "whole" : f == Fate::Chips ? "chips" : "particles";
}

// Reads a block's fate from what appeared under `parent` at its place: the break template or
// the dust effect of its kind. Several blocks may share a parent; `kind` tells them apart.
inline int CountChildren(eng::SceneObject* parent, const std::string& name) {
    int n = 0;
    for (size_t i = 0; i < parent->ChildCount(); ++i)
        if (parent->Child(i)->Name() == name && !parent->Child(i)->IsDestroyRequested()) ++n;
    return n;
}

inline Fate FateOf(eng::SceneObject* block) {
    auto* item = block->GetComponent<crumble::ItemBase>();
    if (!item || !item->isBreak) return Fate::Whole;
    std::string kind = crumble::ItemBase::KindName(item->itemName);
    eng::SceneObject* parent = block->Parent();
    if (CountChildren(parent, "BreakParticle_" + kind) > 0) return Fate::Particles;
    return Fate::Chips;
}

// Runs `fn` inside the next frame's update, as game code runs: what it destroys is gone at
// the end of that frame, before the next physics step.
class FrameAction : public eng::Component {
    ENG_COMPONENT(FrameAction)
public:
    std::function<void()> fn;

protected:
    void OnUpdate() override {
        if (fn) std::exchange(fn, nullptr)();
    }
};

inline void RunInFrame(World& world, std::function<void()> fn, double dt = 0.02) {
    auto* o = eng::SceneObject::Create("FrameAction");
    o->AddComponent<FrameAction>()->fn = std::move(fn);
    world.engine->Step(dt);
    eng::Destroy(o);
}

// Sounds started so far (each effect gets the next id).
inline int SoundsPlayed() {
    return crumble::Sound2D::sAutomaticId;
}

}  // namespace crashtest
