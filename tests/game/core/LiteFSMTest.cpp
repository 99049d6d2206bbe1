// The scene-mode machine: switches happen at the next update (exit, then enter, and no
// update in that frame), the lock ignores requests, states keep their timings, and a scene
// controller drives its modes from its own update.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/LiteFSM.h"
#include "game/core/SceneBase.h"
#include "game/core/SceneModeProxy.h"

using crumble::VX::LiteFSM;
using crumble::VX::LiteFSMState;

namespace {

// A machine whose states "A", "B" and "C" write what happens to them into a journal.
struct Journal {
    LiteFSM fsm;
    std::vector<std::string> log;
    // The callbacks keep a pointer to this journal, so it must stay where it was built and must
    // not be copied or moved while the machine is in use.
    Journal() {
        for (const char* name : {"A", "B", "C"}) {
            std::string n = name;
            fsm.Add(
                n,
                [this, n](LiteFSMState& s) {
                    // Entry lines also record the state's counters, which shows whether they were
                    // reset before the callback ran. The time is a float printed with six
                    // decimals, hence the 0.000000 in the expected texts.
                    log.push_back("enter " + n + " from " + s.LastState + " tick " +
                                  std::to_string(s.TickTime) + " loops " +
                                  std::to_string(s.LoopTimes));
                },
                [this, n](LiteFSMState&) { log.push_back("update " + n); },
                [this, n](LiteFSMState&) { log.push_back("exit " + n); });
        }
    }
    // Hands over the entries and leaves the log empty, so each check sees only what happened since
    // the one before.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
};

TEST(LiteFSM, SwitchesAtTheNextUpdateExitBeforeEnter) {
    Journal j;
    // With neither a current state nor a request, an update has to be harmless.
    j.fsm.Update(0.02f);
    EXPECT_TRUE(j.Take().empty()) << "no request, nothing happens";
    EXPECT_EQ(j.fsm.CurState(), nullptr);

    j.fsm.SetNextState("A");
    EXPECT_TRUE(j.Take().empty()) << "a request waits for the update";
    EXPECT_EQ(j.fsm.NextState(), "A");
    j.fsm.Update(0.02f);
    // The first state has no predecessor, and its LastState reads "None", the same word that
    // NextState gives when nothing is pending.
    EXPECT_EQ(j.Take(), std::vector<std::string>{"enter A from None tick 0.000000 loops 0"});
    EXPECT_EQ(j.fsm.NextState(), "None");
    j.fsm.Update(0.02f);
    EXPECT_EQ(j.Take(), std::vector<std::string>{"update A"});

    j.fsm.SetNextState("B");
    j.fsm.Update(0.02f);
    // Both callbacks run within one update, the old state's exit first. A's update callback is
    // skipped too, so the frame of a switch belongs to neither state's update.
    EXPECT_EQ(j.Take(),
              (std::vector<std::string>{"exit A", "enter B from A tick 0.000000 loops 0"}))
        << "no update callback in the frame of a switch";
    EXPECT_EQ(j.fsm.CurState()->Name, "B");
    EXPECT_EQ(j.fsm.CurState()->LastState, "A");
}

TEST(LiteFSM, NamingTheCurrentStateCancelsThePendingSwitch) {
    Journal j;
    j.fsm.SetNextState("A");
    j.fsm.Update(0.02f);
    j.Take();
    j.fsm.SetNextState("B");
    // A is already current, so this request only wipes the pending B. If it were kept as a switch,
    // the next update would log an exit and a new entry of A.
    j.fsm.SetNextState("A");
    EXPECT_EQ(j.fsm.NextState(), "None");
    j.fsm.Update(0.02f);
    EXPECT_EQ(j.Take(), std::vector<std::string>{"update A"}) << "no re-entry";
}

TEST(LiteFSM, LockedMachineIgnoresRequestsButKeepsOneMadeBefore) {
    Journal j;
    j.fsm.SetNextState("A");
    j.fsm.StateLocked = true;
    j.fsm.SetNextState("B");
    EXPECT_EQ(j.fsm.NextState(), "A");
    // The lock stops new requests, not the switch itself: A was pending before the lock and is
    // still entered.
    j.fsm.Update(0.02f);
    EXPECT_EQ(j.fsm.CurState()->Name, "A");
    j.fsm.SetNextState("C");
    j.fsm.Update(0.02f);
    EXPECT_EQ(j.fsm.CurState()->Name, "A");
    j.fsm.StateLocked = false;
    // C has to be asked for again, because the request made under the lock was dropped and not
    // queued.
    j.fsm.SetNextState("C");
    j.fsm.Update(0.02f);
    EXPECT_EQ(j.fsm.CurState()->Name, "C");
}

TEST(LiteFSM, TickTimeAndLoopTimesCountFromEntry) {
    LiteFSM fsm;
    std::vector<std::pair<float, int>> seen;
    // Used for both enter and update, so one entry and three updates give the four records checked
    // below.
    auto record = [&](LiteFSMState& s) { seen.push_back({s.TickTime, s.LoopTimes}); };
    fsm.Add("A", record, record, nullptr);
    fsm.Add("B", nullptr, nullptr, nullptr);
    fsm.SetNextState("A");
    fsm.Update(0.02f);
    for (int i = 0; i < 3; ++i) fsm.Update(0.02f);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], (std::pair{0.0f, 0})) << "on enter";
    // The frame's time and the loop count are added before the update callback runs, so the first
    // update already sees 0.02 and 1, not zeros.
    EXPECT_FLOAT_EQ(seen[1].first, 0.02f);
    EXPECT_EQ(seen[1].second, 1) << "first update";
    // Three updates of 0.02 make 0.06. The frame that entered the state adds nothing, and the
    // tolerance covers float rounding.
    EXPECT_NEAR(fsm.CurState()->TickTime, 0.06f, 1e-6);
    EXPECT_EQ(fsm.CurState()->LoopTimes, 3);

    // Leaving and coming back starts the count again.
    fsm.SetNextState("B");
    fsm.Update(0.02f);
    fsm.SetNextState("A");
    fsm.Update(0.02f);
    EXPECT_EQ(fsm.CurState()->TickTime, 0.0f);
    EXPECT_EQ(fsm.CurState()->LoopTimes, 0);
    EXPECT_EQ(fsm.CurState()->LastState, "B");
}

TEST(LiteFSM, ParametersKeepTheLastValueAndGiveDefaultsForAbsentNames) {
    LiteFSM fsm;
    EXPECT_EQ(fsm.GetIntParam("lives", 7), 7);
    EXPECT_EQ(fsm.GetIntParam("lives"), 0);
    fsm.SetIntParam("lives", 2);
    fsm.SetIntParam("lives", 5);
    EXPECT_EQ(fsm.GetIntParam("lives", 7), 5);
    // 1 shifted by 40 does not fit in 32 bits, so a value cut to an int on its way would be
    // noticed.
    fsm.SetLongParam("score", 1LL << 40);
    EXPECT_EQ(fsm.GetLongParam("score"), 1LL << 40);
    fsm.SetFloatParam("speed", 1.5f);
    EXPECT_EQ(fsm.GetFloatParam("speed"), 1.5f);
    EXPECT_FALSE(fsm.GetBoolParam("won"));
    fsm.SetBoolParam("won", true);
    EXPECT_TRUE(fsm.GetBoolParam("won"));
    EXPECT_EQ(fsm.GetStringParam("who", "nobody"), "nobody");
    fsm.SetStringParam("who", "stone");
    EXPECT_EQ(fsm.GetStringParam("who"), "stone");
    EXPECT_EQ(fsm.GetVec3Param("at"), glm::vec3(0));
    fsm.SetVec3Param("at", {1, 2, 3});
    EXPECT_EQ(fsm.GetVec3Param("at"), glm::vec3(1, 2, 3));

    // Scene objects need a running engine; the parameters above work without one.
    eng::Engine engine;
    auto* go = eng::SceneObject::Create("Target");
    EXPECT_EQ(fsm.GetSceneObjParam("target"), nullptr);
    fsm.SetSceneObjParam("target", go);
    EXPECT_EQ(fsm.GetSceneObjParam("target"), go);
    eng::Destroy(go);
    // The object is looked up again only after this frame, in which the requested destruction is
    // carried out.
    engine.Step(0.02);
    EXPECT_EQ(fsm.GetSceneObjParam("target"), nullptr) << "a destroyed object reads as none";

    // Clear forgets states, not parameters or the pending name.
    fsm.Add("A", nullptr, nullptr, nullptr);
    fsm.SetNextState("A");
    fsm.Clear();
    // The pending name outlives the state it names, so A must be added again before an update can
    // enter it.
    EXPECT_EQ(fsm.NextState(), "A");
    EXPECT_EQ(fsm.GetIntParam("lives"), 5);
    EXPECT_EQ(fsm.Find("A"), nullptr);
}

TEST(LiteFSM, CallerErrorsAreLoggedAndChangeNothing) {
    int errors = 0;
    // The sink captures a local counter by reference, so it has to be removed before the test
    // returns. Only errors are counted; other levels pass by.
    int sink = eng::Log::AddSink([&](eng::LogLevel l, std::string_view) {
        if (l == eng::LogLevel::Error) ++errors;
    });
    LiteFSM fsm;
    int firstEntered = 0, secondEntered = 0;
    fsm.Add(
        "A", [&](LiteFSMState&) { ++firstEntered; }, nullptr, nullptr);
    // The second Add under a taken name logs an error and is discarded whole; its enter callback
    // never runs.
    fsm.Add(
        "A", [&](LiteFSMState&) { ++secondEntered; }, nullptr, nullptr);
    EXPECT_EQ(errors, 1);
    fsm.SetNextState("A");
    fsm.Update(0.02f);
    EXPECT_EQ(firstEntered, 1);
    EXPECT_EQ(secondEntered, 0) << "the first state stays";

    fsm.SetNextState("Nowhere");
    fsm.Update(0.02f);
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(fsm.CurState()->Name, "A") << "an unknown target keeps the current state";
    // The failed request is used up, so later updates do not try the unknown name again.
    EXPECT_EQ(fsm.NextState(), "None");
    eng::Log::RemoveSink(sink);
}

// The switch that runs an exit callback clears the pending name after it: a request made
// there cannot take effect, and it says so. One made on entering the next state does.
TEST(LiteFSM, ARequestFromAnExitCallbackIsDroppedWithAWarning) {
    std::vector<std::string> warnings;
    int sink = eng::Log::AddSink([&](eng::LogLevel l, std::string_view t) {
        if (l == eng::LogLevel::Warning) warnings.emplace_back(t);
    });
    Journal j;
    // Added behind the journal's own exit callback, so it runs during the switch from A to B,
    // while B is still the pending name.
    j.fsm.Find("A")->OnExit.push_back([&](LiteFSMState&) { j.fsm.SetNextState("C"); });
    j.fsm.Find("B")->OnEnter.push_back([&](LiteFSMState&) { j.fsm.SetNextState("A"); });
    j.fsm.SetNextState("A");
    j.fsm.Update(0.02f);
    EXPECT_TRUE(warnings.empty());
    j.fsm.SetNextState("B");
    // In this one update A exits and asks for C, the pending name is cleared, then B is entered
    // and asks for A. C is lost with a warning, while A stays pending for the following update.
    j.fsm.Update(0.02f);
    EXPECT_EQ(j.fsm.CurState()->Name, "B");
    ASSERT_EQ(warnings.size(), 1u);
    // The warning names both the dropped target and the state that was exiting, so the faulty
    // callback can be found from the log.
    EXPECT_NE(warnings[0].find("'C'"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("'A' was exiting"), std::string::npos) << warnings[0];
    EXPECT_EQ(j.fsm.NextState(), "A") << "the enter callback's request stands";
    j.fsm.Update(0.02f);
    EXPECT_EQ(j.fsm.CurState()->Name, "A");
    eng::Log::RemoveSink(sink);
}

// A callback may Clear the machine (a scene tearing down from a mode's exit): the state it
// runs in stays alive until its callbacks are done, and nothing is entered afterwards.
TEST(LiteFSM, CallbackThatClearsTheMachineRunsToItsEnd) {
    LiteFSM fsm;
    std::vector<std::string> log;
    fsm.Add(
        "A", nullptr,
        [&](LiteFSMState& s) {
            // The callback goes on to use s after clearing the machine, which works only while the
            // machine keeps the running state alive.
            fsm.Clear();
            log.push_back("update " + s.Name);
        },
        [&](LiteFSMState& s) {
            fsm.Clear();
            log.push_back("exit " + s.Name);
        });
    fsm.Add(
        "B", [&](LiteFSMState&) { log.push_back("enter B"); }, nullptr, nullptr);
    fsm.SetNextState("A");
    fsm.Update(0.02f);
    fsm.SetNextState("B");
    // A's exit clears the machine in the middle of the switch, which also removes B. The switch
    // must notice this and stop, leaving no current state and no "enter B" in the log.
    fsm.Update(0.02f);
    EXPECT_EQ(log, std::vector<std::string>{"exit A"});
    EXPECT_EQ(fsm.CurState(), nullptr);

    // Clear forgot the earlier A, so adding the name again is no duplicate.
    fsm.Add(
        "A", nullptr,
        [&](LiteFSMState& s) {
            fsm.Clear();
            log.push_back("update " + s.Name);
        },
        nullptr);
    fsm.SetNextState("A");
    fsm.Update(0.02f);
    // The first update only enters A; its update callback, which clears the machine, runs in this
    // second one.
    fsm.Update(0.02f);
    EXPECT_EQ(log.back(), "update A");
    EXPECT_EQ(fsm.CurState(), nullptr);
}

// A scene with two modes, driven by the scene controller's own update.
class LabScene;
// Overrides none of the mode callbacks, so it shows the running flag being kept by the base class
// alone.
class IdleMode : public crumble::SceneModeProxy<LabScene> {
    ENG_COMPONENT(IdleMode)
};
class PlayMode : public crumble::SceneModeProxy<LabScene> {
    ENG_COMPONENT(PlayMode)
public:
    int updates = 0;
    // Counts the frames in which the mode is updated, which shows that the frame of the switch is
    // left out.
    void OnModeUpdate(LiteFSMState&) override { ++updates; }
};
class LabScene : public crumble::SceneBase {
    ENG_COMPONENT(LabScene)
};

TEST(SceneBase, ModesAreStatesOnObjectsOfTheirOwn) {
    eng::Engine engine;
    auto* scene = eng::SceneObject::Create("Scene")->AddComponent<LabScene>();
    auto* idle = scene->AddSceneModeProxy<IdleMode, LabScene>();
    auto* play = scene->AddSceneModeProxy<PlayMode, LabScene>();
    EXPECT_EQ(idle->Owner()->Name(), "IdleMode");
    EXPECT_EQ(idle->Owner()->Parent(), nullptr) << "at the scene root";
    EXPECT_EQ(play->Main, scene);
    EXPECT_FALSE(idle->IsRunning);

    // Modes are chosen by type. As with the bare machine this is only a request, carried out when
    // the engine's step updates the scene controller.
    scene->SwitchSceneMode<IdleMode>();
    engine.Step(0.02);
    EXPECT_TRUE(idle->IsRunning);
    scene->SwitchSceneMode<PlayMode>();
    engine.Step(0.02);
    EXPECT_FALSE(idle->IsRunning);
    EXPECT_TRUE(play->IsRunning);
    // The step that switched modes entered this one without updating it.
    EXPECT_EQ(play->updates, 0);
    engine.Step(0.02);
    engine.Step(0.02);
    EXPECT_EQ(play->updates, 2);
    EXPECT_EQ(scene->mSceneModeFSM.CurState()->LastState, "IdleMode");
    // Two full steps of 0.02 since entry, matching the two updates counted above.
    EXPECT_NEAR(scene->mSceneModeFSM.CurState()->TickTime, 0.04f, 1e-6);
}

}  // namespace
