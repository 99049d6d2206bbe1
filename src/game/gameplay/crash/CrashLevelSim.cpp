/*
 * Plays crash layouts without a player, to score a list of taps, test whether a layout stands
 * still, or search for good taps. The constructor builds a fresh engine and scene around one
 * layout; Play then alternates between asking a policy for a block name and stepping the engine.
 * Replay and Greedy are policies on top of Play. Preferences, random state and game statics are
 * shared by the whole process, so sims must live one after another, not side by side.
 */
#include "game/gameplay/crash/CrashLevelSim.h"

#include <algorithm>
#include <map>

#include <glm/geometric.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Template.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/NativeBridge.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/RemoteSettings.h"
#include "game/core/GameApplication.h"
#include "game/core/GameStatics.h"
#include "game/gameplay/crash/CrashScene.h"
#include "game/gameplay/crash/ItemBase.h"
#include "game/gameplay/crash/Player.h"

namespace crumble {

// Statics, preferences and the random seed are set before the engine exists, so building the
// layout already draws from the seeded sequence.
CrashLevelSim::CrashLevelSim(int layout, uint64_t seed) : mLayout(layout) {
    ResetGameStatics();
    eng::Prefs::Bind(std::make_shared<eng::MemoryPreferenceStore>());
    eng::RemoteSettings::Clear();
    eng::Random::Seed(seed);
    mEngine = std::make_unique<eng::Engine>();
    GameApplication::Instance();

    // The floor: a wide static slab whose top is at y = 0.
    auto* floor = eng::SceneObject::Create("Floor");
    floor->SetTag("Ground");
    floor->SetLayer(eng::LayerFromName("Ground"));
    floor->SetPosition({0, -0.5f, 0});
    floor->AddComponent<eng::BoxCollider>()->SetSize({60, 1, 60});

    auto* center = eng::SceneObject::Create("Center");
    // Kept inactive while the scene component is added and filled in, because activating it builds
    // the layout from mCenterGo and debugLevel.
    center->SetActive(false);
    auto* root = eng::SceneObject::Create("LevelRoot");
    root->SetParent(center, false);
    mScene = center->AddComponent<CrashScene>();
    mScene->mCenterGo = root;
    mScene->isDebugLevel = true;
    mScene->debugLevel = layout;
    // This flag is static, so it is forced on only while the layout is built and then put back.
    bool editor = CrashScene::sEditorMode;
    CrashScene::sEditorMode = true;
    center->SetActive(true);  // builds the layout
    CrashScene::sEditorMode = editor;
}

CrashLevelSim::~CrashLevelSim() {
    // The engine goes first, while the preference store is still bound for anything its objects do
    // as they are torn down.
    mEngine.reset();
    eng::Prefs::Unbind();
    ResetGameStatics();
}

eng::SceneObject* CrashLevelSim::Layout() const { return mScene ? mScene->Layout() : nullptr; }

void CrashLevelSim::Run(double seconds) {
    // Rounds to the nearest whole step: 2.2 s gives int(132.5), so 132 steps. Zero or negative
    // times step nothing.
    int frames = int(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) mEngine->Step(1.0 / 60.0);
}

std::vector<std::string> CrashLevelSim::Candidates() const {
    std::vector<std::string> out;
    eng::SceneObject* layout = Layout();
    if (!layout) return out;
    layout->VisitHierarchy([&](eng::SceneObject& o) {
        if (o.IsDestroyRequested()) return;
        if (auto* item = o.GetComponent<ItemBase>(); item && !item->isBreak) out.push_back(o.Name());
    });
    // Sorted by name so that the order, and with it Greedy's choice between equals, does not
    // depend on the hierarchy.
    std::sort(out.begin(), out.end());
    return out;
}

// Returns false, with nothing broken and no tap spent, when no tap is allowed or no unbroken block
// has that name. If several share the name, the first one visited is taken.
bool CrashLevelSim::Tap(const std::string& block) {
    if (!mScene->CanRemoveBlock()) return false;
    eng::SceneObject* layout = Layout();
    ItemBase* item = nullptr;
    if (layout)
        layout->VisitHierarchy([&](eng::SceneObject& o) {
            if (!item && o.Name() == block && !o.IsDestroyRequested())
                if (auto* it = o.GetComponent<ItemBase>(); it && !it->isBreak) item = it;
        });
    if (!item) return false;
    item->BreakToParticle();
    mScene->UseOneStep();
    mTaps.push_back(block);
    return true;
}

CrashTrial CrashLevelSim::Finish(double start) {
    // The stars come 2 s after the last tap; a little more lets the delayed call run.
    Run(CrashScene::SCORE_DELAY + 0.2);
    CrashTrial t;
    t.taps = mTaps;
    t.killed = mScene->mKilledPlayer;
    t.total = mScene->mTotalPlayer;
    // A negative shown score counts as no stars.
    t.stars = std::max(mScene->ShownScore(), 0);
    t.seconds = mEngine->Clock().time - start;
    return t;
}

CrashTrial CrashLevelSim::Play(const Policy& choose) {
    double start = mEngine->Clock().time;
    Run(FIRST_TAP);
    while (mScene->CanRemoveBlock()) {
        std::string pick = choose(*this, Candidates());
        // An empty name is how a policy stops the run; a name that cannot be tapped stops it too.
        if (pick.empty() || !Tap(pick)) break;
        // Waits only if another tap can follow; after the last one, Finish does the waiting.
        if (mScene->CanRemoveBlock()) Run(TAP_INTERVAL);
    }
    if (mScene->mLeftChanceCount > 0 && mScene->mKilledPlayer < mScene->mTotalPlayer) {
        // Taps left but nothing to tap: the level never ends; score what stands.
        CrashTrial t;
        t.taps = mTaps;
        t.killed = mScene->mKilledPlayer;
        t.total = mScene->mTotalPlayer;
        t.stars = 0;
        t.seconds = mEngine->Clock().time - start;
        return t;
    }
    return Finish(start);
}

// Once the list is used up the policy returns an empty name, which ends Play. A listed block that
// has already broken ends the replay early.
CrashTrial CrashLevelSim::Replay(const std::vector<std::string>& taps) {
    size_t next = 0;
    return Play([&](CrashLevelSim&, const std::vector<std::string>&) {
        return next < taps.size() ? taps[next++] : std::string();
    });
}

// Checks deaths first, then broken blocks, then drift, and reports the first that fails. The
// settling time is part of `seconds`, and mLastDrift changes only when the drift check is reached.
bool CrashLevelSim::Stands(double seconds, double tolerance, std::string* why) {
    eng::SceneObject* layout = Layout();
    if (!layout) {
        if (why) *why = "no layout";
        return false;
    }
    // Positions are compared in the frame of a turntable's spinning disc when there is one,
    // so that riding it around is not drift.
    eng::SceneObject* frame = nullptr;
    layout->VisitHierarchy([&](eng::SceneObject& o) {
        if (!frame && o.Name() == "rotateX") frame = &o;
    });
    auto onDisc = [&](eng::SceneObject& o) {
        return frame ? frame->InverseTransformPoint(o.Position()) : o.Position();
    };
    Run(0.5);  // let resting contacts settle
    std::map<std::string, std::pair<glm::vec3, glm::vec3>> start;  // world, disc frame
    layout->VisitHierarchy([&](eng::SceneObject& o) {
        // Keyed by name, so block names must be unique for the count and the positions to match up
        // later.
        if (o.GetComponent<ItemBase>()) start[o.Name()] = {o.Position(), onDisc(o)};
    });
    size_t blocks = start.size();
    Run(seconds - 0.5);
    if (mScene->mKilledPlayer > 0) {
        if (why) *why = std::to_string(mScene->mKilledPlayer) + " figure(s) died";
        return false;
    }
    std::vector<std::string> alive = Candidates();
    if (alive.size() != blocks) {
        if (why) *why = std::to_string(blocks - alive.size()) + " block(s) broke";
        return false;
    }
    double worst = 0;
    std::string worstName;
    layout->VisitHierarchy([&](eng::SceneObject& o) {
        auto it = start.find(o.Name());
        if (it == start.end() || !o.GetComponent<ItemBase>()) return;
        // The smaller distance counts: a block riding the disc moves in the world but not in the
        // disc's frame, and one standing beside it the other way round.
        double d = std::min(glm::distance(o.Position(), it->second.first),
                            glm::distance(onDisc(o), it->second.second));
        if (d > worst) worst = d, worstName = o.Name();
    });
    mLastDrift = worst;
    if (worst > tolerance) {
        if (why) *why = worstName + " drifted " + std::to_string(worst) + " m";
        return false;
    }
    return true;
}

// Builds the line one tap at a time: each candidate is tried after the taps already chosen, and
// the best is kept without going back. With 20 candidates, one round costs 21 sims, the probe and
// 20 trials.
CrashTrial CrashLevelSim::Greedy(int layout, uint64_t seed) {
    std::vector<std::string> chosen;
    for (;;) {
        std::vector<std::string> candidates;
        bool more = false;
        {
            // Replay the prefix, then look at what may be tapped next.
            CrashLevelSim probe(layout, seed);
            size_t next = 0;
            probe.Play([&](CrashLevelSim& sim, const std::vector<std::string>& c) {
                if (next < chosen.size()) return chosen[next++];
                candidates = c;
                // Reached only if Play asks for a tap beyond the prefix. When the prefix has used
                // up the taps, `more` stays false and the search ends.
                more = sim.Scene().CanRemoveBlock();
                return std::string();
            });
        }
        if (!more || candidates.empty()) break;
        std::string best;
        int bestAlive = -1, bestBroken = 1 << 30;
        for (const std::string& c : candidates) {
            // The same seed and prefix are used for each candidate, so trials differ only in their
            // last tap. The probe is already destroyed here, as each trial is before the next.
            CrashLevelSim trial(layout, seed);
            std::vector<std::string> taps = chosen;
            taps.push_back(c);
            size_t i = 0;
            trial.Play([&](CrashLevelSim& sim, const std::vector<std::string>&) {
                if (i < taps.size()) return taps[i++];
                sim.Run(CrashScene::SCORE_DELAY);  // see how this tap settles
                return std::string();
            });
            int alive = trial.Scene().mTotalPlayer - trial.Scene().mKilledPlayer;
            // Includes the tapped block itself: 10 candidates before and 7 after count as 3
            // broken.
            int broken = int(candidates.size()) - int(trial.Candidates().size());
            // Living figures come first, then fewer broken blocks: 5 alive with 3 broken beats 5
            // with 4, and both beat 4 with 1. A full tie keeps the earlier name.
            if (alive > bestAlive || (alive == bestAlive && broken < bestBroken)) {
                bestAlive = alive, bestBroken = broken, best = c;
            }
        }
        chosen.push_back(best);
    }
    // The result comes from a clean run of the whole line, not from the last trial.
    CrashLevelSim last(layout, seed);
    return last.Replay(chosen);
}

}  // namespace crumble
