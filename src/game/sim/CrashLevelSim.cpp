/*
 * Drives a real crash level by queuing pointer events and stepping an engine it owns, then reads
 * the outcome from the scene's counters and result panel. Play() is the core: it starts the level,
 * asks a policy for each block name, and passes the name to Tap(), which finds a screen point with
 * AimAt() and presses there. Replay(), Greedy() and the star search are policies on top of it.
 * They explore by building a fresh sim and replaying the taps from the start, since a played level
 * is not rewound. Taps accumulate in mTaps and later timing counts from mLastTapAt, so one sim is
 * meant for one play.
 */
#include "game/sim/CrashLevelSim.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <glm/geometric.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/Resources.h"
#include "engine/input/Input.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/RemoteSettings.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/bot/BotBase.h"
#include "game/bot/CrashBot.h"
#include "game/gameplay/crash/CrashScene.h"
#include "game/gameplay/crash/CrashSettle.h"
#include "game/gameplay/crash/InputCheck.h"
#include "game/gameplay/crash/ItemBase.h"
#include "game/gameplay/crash/Player.h"
#include "game/ui/HomePanel.h"
#include "game/ui/WinPanel.h"

namespace crumble {

namespace {
constexpr float EDGE_PIXELS = BotBase::EDGE_PIXELS;
// Screen points tried across a block's outline, per side.
constexpr int AIM_GRID = 7;
}  // namespace

// Shared by all sims but read only in the constructor, so a change affects sims built afterwards.
std::filesystem::path CrashLevelSim::sAssetsRoot;

void CrashLevelSim::SetAssetsRoot(std::filesystem::path root) {
    sAssetsRoot = std::move(root);
}

// The order matters: process state is reset first, then preferences and the random seed are set
// up, and only then are the engine and scene created on top of them. A frame time of zero or less
// falls back to FRAME_60, which also keeps the divisions by mFrameTime valid.
CrashLevelSim::CrashLevelSim(int layout, uint64_t seed, double frameTime)
    : mLayout(layout), mFrameTime(frameTime > 0 ? frameTime : FRAME_60) {
    eng::ResetProcessState();
    eng::Prefs::Bind(std::make_shared<eng::MemoryPreferenceStore>());
    eng::RemoteSettings::Clear();
    eng::Random::Seed(seed);
    // The shipped assets (or the generator's), whatever root the caller had (it gets it back
    // at the end).
    mSavedAssetsRoot = eng::Resources::AssetsRoot();
    eng::Resources::SetAssetsRoot(sAssetsRoot);
    // When both roots agree the saved one is emptied, which the destructor takes as nothing to
    // restore.
    if (eng::Resources::AssetsRoot() == mSavedAssetsRoot) mSavedAssetsRoot.clear();
    // Written before the scene loads, so the stage is already in the in-memory store when the
    // level's components look for it.
    eng::Prefs::SetInt("StageLevel", layout);
    mEngine = std::make_unique<eng::Engine>();
    // On failure mScene stays null; Layout() then returns null, Tap() returns false and Play()
    // returns a default trial.
    if (!mEngine->Scenes().LoadSceneNow("GameScene1")) {
        eng::Log::Error("CrashLevelSim: no scene GameScene1");
        return;
    }
    mScene = mEngine->FindComponentOfType<CrashScene>();
    if (!mScene) eng::Log::Error("CrashLevelSim: GameScene1 has no CrashScene");
    // One frame: components start, the home panel comes up and the camera is framed.
    mEngine->Step(mFrameTime);
}

CrashLevelSim::~CrashLevelSim() {
    // The engine goes first, so components torn down with it still have bound preferences and
    // process state that has not been reset.
    mEngine.reset();
    eng::Prefs::Unbind();
    eng::ResetProcessState();
    if (!mSavedAssetsRoot.empty()) eng::Resources::SetAssetsRoot(mSavedAssetsRoot);
}

eng::SceneObject* CrashLevelSim::Layout() const {
    return mScene ? mScene->Layout() : nullptr;
}

void CrashLevelSim::Run(double seconds) {
    // Rounds to the nearest whole frame: 0.5 s at FRAME_30 is 15 steps. A negative duration gives
    // a negative count and runs nothing, which Hold() and Stands() rely on when they subtract time
    // already spent.
    int frames = int(std::lround(seconds / mFrameTime));
    for (int i = 0; i < frames; ++i) mEngine->Step(mFrameTime);
}

// Press and release go into separate frames so the button sees a finger down and then up. The
// result comes from the scene's own Started(), not from the button having been found.
bool CrashLevelSim::PressStart() {
    if (!mScene || !mScene->homePanel || !mScene->homePanel->mHomeButton) return false;
    auto at = BotBase::UiCenter(mScene->homePanel->mHomeButton->Owner());
    if (!at) return false;
    eng::Input::QueuePointerMove(*at);
    eng::Input::QueuePointerDown(*at);
    mEngine->Step(mFrameTime);
    eng::Input::QueuePointerUp(*at);
    mEngine->Step(mFrameTime);
    return mScene->Started();
}

// The press frame counts towards the duration: 0.1 s at FRAME_60 is one press frame plus five
// more, and the release takes a frame of its own.
void CrashLevelSim::Hold(glm::vec2 screen, double seconds) {
    eng::Input::QueuePointerMove(screen);
    eng::Input::QueuePointerDown(screen);
    mEngine->Step(mFrameTime);
    Run(seconds - mFrameTime);
    eng::Input::QueuePointerUp(screen);
    mEngine->Step(mFrameTime);
}

// Asks the level's own InputCheck, so aiming agrees with what a real press would hit. The collider
// may sit on a child, hence the climb to the ItemBase above it; a hit outside any block gives
// null.
eng::SceneObject* CrashLevelSim::BlockAt(glm::vec2 screen) const {
    eng::SceneObject* center = mScene ? mScene->Owner() : nullptr;
    auto* input = center ? center->GetComponent<InputCheck>() : nullptr;
    eng::SceneObject* hit = input ? input->Pick(screen) : nullptr;
    auto* item = hit ? hit->GetComponentInParent<ItemBase>() : nullptr;
    return item ? item->Owner() : nullptr;
}

// Works only on the current frame: the camera moves, so the point should be used before the next
// step. If several whole blocks share the name, the first in hierarchy order is the target.
std::optional<glm::vec2> CrashLevelSim::AimAt(const std::string& block) const {
    eng::SceneObject* target = nullptr;
    if (eng::SceneObject* layout = Layout())
        layout->VisitHierarchy([&](eng::SceneObject& o) {
            // Blocks that are broken or waiting to be destroyed can still be in the hierarchy, so
            // both are passed over.
            if (!target && o.Name() == block && !o.IsDestroyRequested())
                if (auto* it = o.GetComponent<ItemBase>(); it && !it->isBreak) target = &o;
        });
    eng::Camera* cam = eng::Camera::Main();
    if (!target || !cam) return std::nullopt;
    auto renderers = target->GetComponentsInChildren<eng::MeshRendererBase>();
    if (renderers.empty()) return std::nullopt;
    eng::Bounds box = renderers.front()->WorldBounds();
    for (auto* r : renderers) {
        eng::Bounds b = r->WorldBounds();
        box.Encapsulate(b.min);
        box.Encapsulate(b.max);
    }
    // The block's outline on screen: the rectangle around its box's corners.
    float w = float(cam->PixelWidth()), h = float(cam->PixelHeight());
    // Inverted start values, so the first projected corner sets both limits.
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose min or max per axis: i = 5 takes max x, min y and max z.
        glm::vec3 corner((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                         (i & 4) ? box.max.z : box.min.z);
        glm::vec3 s = cam->WorldToScreenPoint(corner);
        // A single corner behind the camera rejects the whole block, because its projection would
        // make the screen rectangle meaningless.
        if (s.z <= 0) return std::nullopt;  // behind the camera
        lo = glm::min(lo, glm::vec2(s));
        hi = glm::max(hi, glm::vec2(s));
    }
    // Of the points on a grid across it whose press hits this block, the one nearest the
    // middle of them: a finger aims at the middle of what it sees.
    eng::UiSystem* ui = mEngine->GetSystem<eng::UiSystem>();
    std::vector<glm::vec2> hits;
    for (int j = 0; j < AIM_GRID; ++j)
        for (int i = 0; i < AIM_GRID; ++i) {
            // Samples sit at cell centres, never on the rectangle's border: across 70 pixels they
            // fall at 5, 15 and so on up to 65.
            glm::vec2 p = lo + (hi - lo) * glm::vec2((i + 0.5f) / AIM_GRID, (j + 0.5f) / AIM_GRID);
            if (p.x < EDGE_PIXELS || p.y < EDGE_PIXELS || p.x > w - EDGE_PIXELS ||
                p.y > h - EDGE_PIXELS)
                continue;
            // A panel over the point would take the press before the block could.
            if (ui && ui->Raycast(p)) continue;
            if (BlockAt(p) == target) hits.push_back(p);
        }
    if (hits.empty()) return std::nullopt;
    glm::vec2 mid(0);
    for (auto& p : hits) mid += p;
    mid /= float(hits.size());
    // The mean itself may miss, for instance when another block covers the middle, so the closest
    // point known to hit is returned instead.
    return *std::min_element(hits.begin(), hits.end(), [&](glm::vec2 a, glm::vec2 b) {
        return glm::distance(a, mid) < glm::distance(b, mid);
    });
}

// Searches in steps of 12 pixels. Rings 0 to 19 reach 228 pixels sideways, and rings 20 to 39 go
// from 12 to 240 pixels vertically from the wanted point. Ring 0 is the wanted point itself, and
// nothing is returned if every try is off limits or hits something.
std::optional<glm::vec2> CrashLevelSim::EmptyPointNear(glm::vec2 wanted) const {
    eng::Camera* cam = eng::Camera::Main();
    if (!cam) return std::nullopt;
    float w = float(cam->PixelWidth()), h = float(cam->PixelHeight());
    eng::UiSystem* ui = mEngine->GetSystem<eng::UiSystem>();
    // Outward along the row first, then up and down: the height is what tilts a table.
    for (int ring = 0; ring < 40; ++ring)
        for (int side : {1, -1}) {
            glm::vec2 p = wanted + glm::vec2(float(side * ring) * 12.f, 0);
            if (ring >= 20) p = wanted + glm::vec2(0, float(side * (ring - 19)) * 12.f);
            if (p.x < EDGE_PIXELS || p.y < EDGE_PIXELS || p.x > w - EDGE_PIXELS ||
                p.y > h - EDGE_PIXELS)
                continue;
            if (ui && ui->Raycast(p)) continue;
            if (!BlockAt(p)) return p;
        }
    return std::nullopt;
}

// Repeated names are kept, so the size of the list is the number of whole blocks; the searches
// count breakage from it.
std::vector<std::string> CrashLevelSim::WholeBlocks() const {
    std::vector<std::string> out;
    if (eng::SceneObject* layout = Layout())
        layout->VisitHierarchy([&](eng::SceneObject& o) {
            if (o.IsDestroyRequested()) return;
            if (auto* item = o.GetComponent<ItemBase>(); item && !item->isBreak)
                out.push_back(o.Name());
        });
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> CrashLevelSim::Candidates() const {
    std::vector<std::string> out;
    eng::SceneObject* layout = Layout();
    if (!layout) return out;
    layout->VisitHierarchy([&](eng::SceneObject& o) {
        if (o.IsDestroyRequested()) return;
        // AimAt() is costly, up to 49 picks for a block, so the cheap tests come first.
        if (auto* item = o.GetComponent<ItemBase>(); item && !item->isBreak && AimAt(o.Name()))
            out.push_back(o.Name());
    });
    std::sort(out.begin(), out.end());
    // Blocks are tapped by name, so a repeated name would only make a policy try the same tap
    // twice; unique() needs the sort before it.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

bool CrashLevelSim::Tap(const std::string& block) {
    if (!mScene || !mScene->CanRemoveBlock()) return false;
    auto at = AimAt(block);
    if (!at) return false;
    // A drop in the chances left is the proof that the level accepted the press. Without it the
    // two frames have still run, but neither mTaps nor mLastTapAt changes.
    int before = mScene->mLeftChanceCount;
    eng::Input::QueuePointerMove(*at);
    eng::Input::QueuePointerDown(*at);
    mEngine->Step(mFrameTime);
    eng::Input::QueuePointerUp(*at);
    mEngine->Step(mFrameTime);
    if (mScene->mLeftChanceCount == before) return false;
    mTaps.push_back(block);
    mLastTapAt = mEngine->Clock().time;
    return true;
}

int CrashLevelSim::LitStars() const {
    WinPanel* win = mScene ? mScene->winPanel.Get() : nullptr;
    return win ? win->StarsOn() : 0;
}

// Needs a scene and a level whose taps are spent, which Play() checks before calling. The frame
// limit has 0.1 s of slack so the decision at SETTLE_MAX falls inside the loop.
CrashTrial CrashLevelSim::Finish(double start) {
    // The score is decided once the tower rests, at the latest SETTLE_MAX after the last tap.
    int frames = int(std::ceil((CrashScene::SETTLE_MAX + 0.1) / mFrameTime));
    int killedAtMin = -1;
    for (int i = 0; i < frames && !mScene->ScoreDecided(); ++i) {
        mEngine->Step(mFrameTime);
        // Sampled once, on the first frame at or past SETTLE_MIN; -1 marks it as not taken yet. If
        // the score is decided earlier, the final count stands in for it below.
        if (killedAtMin < 0 && mEngine->Clock().time >= mLastTapAt + CrashScene::SETTLE_MIN)
            killedAtMin = mScene->mKilledPlayer;
    }
    CrashTrial t;
    t.killedAtMin = killedAtMin >= 0 ? killedAtMin : mScene->mKilledPlayer;
    t.taps = mTaps;
    t.killed = mScene->mKilledPlayer;
    t.total = mScene->mTotalPlayer;
    t.stars = LitStars();
    t.shownScore = mScene->ShownScore();
    t.decidedAfter = mScene->DecidedAfter();
    t.seconds = mEngine->Clock().time - start;
    return t;
}

// Returns no sooner than SETTLE_MIN, even if the layout is at rest from the start, and gives up at
// SETTLE_MAX if it never rests. Both are counted from this call, not from the last tap.
void CrashLevelSim::RunUntilSettled() {
    // The level's own rule for its score, applied after any tap.
    SettleWatch watch(Layout());
    float dt = eng::Time::FixedDeltaTime();
    double start = mEngine->Clock().time;
    for (;;) {
        double before = mEngine->Clock().time;
        mEngine->Step(mFrameTime);
        double since = mEngine->Clock().time - start;
        bool rested = false;
        // One measurement per physics step the frame ran.
        for (double t = before; t + dt * 0.5 < mEngine->Clock().time; t += dt)
            rested = watch.Settled(dt);
        if ((rested && since >= CrashScene::SETTLE_MIN) || since >= CrashScene::SETTLE_MAX) return;
    }
}

int CrashLevelSim::AliveAfterLastTap(double seconds) {
    if (!mScene) return 0;
    // If the clock is already past this moment no frame runs and the present count is returned.
    // The tiny margin in the loop stops rounding in the summed clock from adding a frame.
    double until = mLastTapAt + seconds;
    while (mEngine->Clock().time < until - 1e-9) mEngine->Step(mFrameTime);
    return mScene->mTotalPlayer - mScene->mKilledPlayer;
}

CrashTrial CrashLevelSim::Play(const Policy& choose) {
    CrashTrial none;
    if (!mScene) return none;
    Run(LOOK_AT_HOME);
    // Taken before the press, so the trial's seconds include the two frames of the start button.
    double start = mEngine->Clock().time;
    if (!PressStart()) {
        eng::Log::Error("CrashLevelSim: layout {}: the start button does not start the level",
                        mLayout);
        none.total = mScene->mTotalPlayer;
        return none;
    }
    Run(FIRST_TAP);
    while (mScene->CanRemoveBlock()) {
        std::string pick = choose(*this, Candidates());
        // An empty name and a tap that does not count end the play alike; there is no second try
        // with another block.
        if (pick.empty() || !Tap(pick)) break;
        // No pause after the final tap, so Finish() watches the collapse from its first moments.
        if (mScene->CanRemoveBlock()) Run(TAP_INTERVAL);
    }
    // The shown score keeps its default of -1 here, which tells such a trial apart from a level
    // that ended with no stars.
    if (!mScene->Ended()) {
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

// The candidates are ignored and the names are handed out in order. A list shorter than the
// level's taps runs into the empty name, so the level stays unfinished and earns 0 stars.
CrashTrial CrashLevelSim::Replay(const std::vector<std::string>& taps) {
    size_t next = 0;
    return Play([&](CrashLevelSim&, const std::vector<std::string>&) {
        return next < taps.size() ? taps[next++] : std::string();
    });
}

// Deaths are checked first, then breakage, then drift, and the first failure fills `why`.
// LastDrift() is updated only when the drift check is reached. PressStart() must not have been
// called, as the home panel is meant to stay up.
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
    Run(0.5);                                                      // let resting contacts settle
    std::map<std::string, std::pair<glm::vec3, glm::vec3>> start;  // world, disc frame
    layout->VisitHierarchy([&](eng::SceneObject& o) {
        if (o.GetComponent<ItemBase>()) start[o.Name()] = {o.Position(), onDisc(o)};
    });
    size_t blocks = start.size();
    // The half second of settling is part of the requested time, so the drift is measured over
    // what remains.
    Run(seconds - 0.5);
    if (mScene->mKilledPlayer > 0) {
        if (why) *why = std::to_string(mScene->mKilledPlayer) + " figure(s) died";
        return false;
    }
    std::vector<std::string> alive = WholeBlocks();
    if (alive.size() != blocks) {
        if (why) *why = std::to_string(blocks - alive.size()) + " block(s) broke";
        return false;
    }
    double worst = 0;
    std::string worstName;
    layout->VisitHierarchy([&](eng::SceneObject& o) {
        auto it = start.find(o.Name());
        if (it == start.end() || !o.GetComponent<ItemBase>()) return;
        // The smaller distance counts, so a block may be still in either frame. One riding the
        // disc half a turn at 1 m from the axis moves 2 m in the world but 0 on the disc; one
        // resting beside the disc is the reverse. Without a disc both distances are equal.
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

// Each round plays one probe to list the candidates and one full trial per candidate, all from the
// same seed, so differences come from the tap alone. It never takes back a tap, so the result need
// not be the best possible.
CrashTrial CrashLevelSim::Greedy(int layout, uint64_t seed, double frameTime) {
    std::vector<std::string> chosen;
    for (;;) {
        std::vector<std::string> candidates;
        size_t wholeBefore = 0;
        bool more = false;
        {
            // Replay the prefix, then look at what may be tapped next.
            CrashLevelSim probe(layout, seed, frameTime);
            size_t next = 0;
            // The policy is asked once more only if the level still wants a tap. When the prefix
            // spends the last one, `more` stays false and the rounds end.
            probe.Play([&](CrashLevelSim& sim, const std::vector<std::string>& c) {
                if (next < chosen.size()) return chosen[next++];
                candidates = c;
                wholeBefore = sim.WholeBlocks().size();
                more = sim.Scene().CanRemoveBlock();
                return std::string();
            });
        }
        if (!more || candidates.empty()) break;
        std::string best;
        // Starting values that any candidate beats, even one that leaves nobody alive.
        int bestAlive = -1, bestBroken = 1 << 30;
        for (const std::string& c : candidates) {
            CrashLevelSim trial(layout, seed, frameTime);
            std::vector<std::string> taps = chosen;
            taps.push_back(c);
            size_t i = 0;
            trial.Play([&](CrashLevelSim& sim, const std::vector<std::string>&) {
                if (i < taps.size()) return taps[i++];
                // Reached only while taps remain; after the level's last tap Finish() does the
                // waiting instead.
                sim.RunUntilSettled();  // see how this tap settles
                return std::string();
            });
            int alive = trial.Scene().mTotalPlayer - trial.Scene().mKilledPlayer;
            // Includes the tapped block if it broke: 12 whole before and 9 after make 3. With
            // equal survivors 2 broken beats 3, and a full tie keeps the earlier name because the
            // comparisons are strict.
            int broken = int(wholeBefore) - int(trial.WholeBlocks().size());
            if (alive > bestAlive || (alive == bestAlive && broken < bestBroken)) {
                bestAlive = alive, bestBroken = broken, best = c;
            }
        }
        chosen.push_back(best);
    }
    CrashLevelSim last(layout, seed, frameTime);
    return last.Replay(chosen);
}

// Narrows Candidates() to blocks with a load of exactly 0; a name that Find() cannot resolve is
// dropped.
std::vector<std::string> CrashLevelSim::FreeCandidates() const {
    std::vector<std::string> out;
    eng::SceneObject* layout = Layout();
    if (!layout) return out;
    for (const std::string& name : Candidates())
        if (eng::SceneObject* o = layout->Find(name); o && CrashBot::LoadOn(layout, o) == 0)
            out.push_back(name);
    return out;
}

namespace {

// Where a line of taps leads: played from the start, stopped at the next tap's decision.
struct LineState {
    bool ended = false;  // the taps are spent (or everyone died): `stars` is final
    int stars = 0;
    int killed = 0;
    int total = 0;
    int whole = 0;                  // blocks still whole
    std::vector<std::string> next;  // what may be tapped next
};

LineState PlayLine(int layout, uint64_t seed, double frameTime, bool freeOnly,
                   const std::vector<std::string>& taps) {
    LineState st;
    CrashLevelSim sim(layout, seed, frameTime);
    size_t i = 0;
    bool stopped = false;
    // `stopped` becomes true only when the level asks for a tap beyond the line, so it separates a
    // line that can go on from one that used up the level's taps.
    CrashTrial t = sim.Play([&](CrashLevelSim& s, const std::vector<std::string>& c) {
        if (i < taps.size()) return taps[i++];
        stopped = true;
        st.next = freeOnly ? s.FreeCandidates() : c;
        return std::string();
    });
    st.killed = sim.Scene().mKilledPlayer;
    st.total = sim.Scene().mTotalPlayer;
    st.whole = int(sim.WholeBlocks().size());
    st.ended = !stopped || sim.Scene().Ended();
    st.stars = t.stars;
    // i counts taps handed out, not landed. In a line of three, a miss on the second leaves i at 2
    // and is caught here; a miss on the third leaves i at 3, but `stopped` is then still false, so
    // the line already counts as ended.
    if (i < taps.size()) st.ended = true, st.stars = 0;  // a tap of the line did not land
    return st;
}

}  // namespace

// Each node first plays all its candidates, so a winning line at this depth is found before going
// deeper. The state from that play is passed down, which spares the child a second playing.
CrashLevelSim::SearchResult CrashLevelSim::SearchStars(int layout, uint64_t seed, double frameTime,
                                                       int stars, bool freeOnly, int budget) {
    SearchResult out;
    bool cut = false;
    // Held in a std::function because the lambda calls itself by name. It returns true once a line
    // is found; false means either a dead end or a spent budget, and `cut` tells which.
    std::function<bool(const std::vector<std::string>&, const LineState&)> dive =
        [&](const std::vector<std::string>& line, const LineState& here) -> bool {
        struct Child {
            std::string tap;
            LineState st;
        };
        std::vector<Child> kids;
        for (const std::string& c : here.next) {
            if (out.played >= budget) {
                cut = true;
                return false;
            }
            std::vector<std::string> taps = line;
            taps.push_back(c);
            LineState st = PlayLine(layout, seed, frameTime, freeOnly, taps);
            ++out.played;
            // The match is exact: a line that ends with more stars than asked is dropped as well.
            if (st.ended && st.stars == stars) {
                CrashLevelSim sim(layout, seed, frameTime);
                CrashTrial trial = sim.Replay(taps);
                // Deaths at the later moment: with 5 figures and 4 alive the count is 1, and the
                // score for that must still equal the wanted stars.
                int later = trial.total - sim.AliveAfterLastTap(SURVIVOR_SECONDS);
                // A figure that falls after the score was decided was not saved.
                if (CrashScene::ScoreFor(trial.total, later) != stars) continue;
                trial.killed = later;
                out.trial = trial;
                out.found = true;
                return true;
            }
            // Deaths are for good: no line through here scores more than this.
            if (st.ended || CrashScene::ScoreFor(st.total, st.killed) < stars) continue;
            kids.push_back({c, std::move(st)});
        }
        // Stable, so equal lines keep the sorted order of the candidates and the search visits
        // them in the same order on every run.
        std::stable_sort(kids.begin(), kids.end(),
                         [](const Child& a, const Child& b) { return a.st.whole > b.st.whole; });
        for (const Child& k : kids) {
            std::vector<std::string> taps = line;
            taps.push_back(k.tap);
            if (dive(taps, k.st)) return true;
            // Once the budget is spent, every level of the recursion unwinds here without trying
            // its other children.
            if (cut) return false;
        }
        return false;
    };
    LineState start = PlayLine(layout, seed, frameTime, freeOnly, {});
    // The empty line is a played level too, so a budget of 400 leaves 399 for lines with taps.
    ++out.played;
    dive({}, start);
    out.exhausted = !out.found && !cut;
    return out;
}

}  // namespace crumble
