/*
 * Runs animators inside a real engine, stepping it frame by frame and checking the state, the pose
 * and the calls that result. Controllers come from JSON text in the tests or from the test data
 * folder; parameters, triggers or Play then move them between states. Small components and a state
 * behaviour defined here record what the animator does to them: events received, a field driven,
 * states entered and left. Time advances just through the fixture's fixed steps, so frame counts
 * stand for exact durations and many of the expected values follow from them.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/data/Resources.h"
#include "engine/data/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

using namespace eng;
using nlohmann::json;

namespace {

// Receives animation events by name.
class EventReceiver : public Component {
    ENG_COMPONENT(EventReceiver)
public:
    int calls = 0;
    std::vector<std::string> args;

protected:
    // Clips find these methods by the registered string, so the spelling must match the clip's
    // "function" exactly. One takes no argument, the other receives the event's "arg".
    void OnCreate() override {
        RegisterMethod("AminationEventCallback", [this] { ++calls; });
        RegisterMethod("Note", [this](const std::string& s) { args.push_back(s); });
    }
};
ENG_REGISTER_COMPONENT(EventReceiver);

// A component with a plain reflected float that clips drive as "Fader.alpha".
class Fader : public Component {
    ENG_COMPONENT(Fader)
public:
    float alpha = 1;
    void Reflect(FieldVisitor& v) override { v.Field("alpha", alpha); }
};
ENG_REGISTER_COMPONENT(Fader);

// Counts its calls; optionally sets an int parameter on entry (as the idle chooser does).
class CountingBehaviour : public StateBehaviour {
    ENG_STATE_BEHAVIOUR(CountingBehaviour)
public:
    int enters = 0, updates = 0, exits = 0;
    std::string setParam;
    int value = 0;
    // These names are the keys a controller may set beside "type". The test of broken controllers
    // relies on that: a text for "value" and the unknown "bogus" must both be reported.
    void Reflect(FieldVisitor& v) override {
        v.Field("setParam", setParam);
        v.Field("value", value);
    }
    // With setParam empty, as in the controllers of these tests, entering a state leaves the
    // parameters alone.
    void OnStateEnter(Animator& a, const AnimatorStateInfo&) override {
        ++enters;
        if (!setParam.empty()) a.SetInteger(setParam, value);
    }
    void OnStateUpdate(Animator&, const AnimatorStateInfo&) override { ++updates; }
    void OnStateExit(Animator&, const AnimatorStateInfo&) override { ++exits; }
};
ENG_REGISTER_STATE_BEHAVIOUR(CountingBehaviour);

// From Idle, Fall leads to Fall1 when FallNo is 1 and to Fall2 when it is greater; 0 would match
// neither. The Die trigger works from any state. Die has no clip, so its own length of 0.5 s sets
// its pace, and exit time 1 means one full pass before Dead. Idle has no way back to Stand.
const char* kFigureController = R"({
  "parameters": [ {"name": "Idle", "type": "bool"}, {"name": "Fall", "type": "bool"},
                  {"name": "FallNo", "type": "int", "default": 1}, {"name": "Die", "type": "trigger"} ],
  "defaultState": "Stand",
  "states": [
    { "name": "Stand", "transitions": [ {"to": "Idle", "conditions": [{"param": "Idle", "op": "true"}]} ] },
    { "name": "Idle", "behaviours": [ {"type": "CountingBehaviour"} ],
      "clip": { "loop": true, "length": 1 },
      "transitions": [
        {"to": "Fall1", "conditions": [{"param": "Fall", "op": "true"}, {"param": "FallNo", "op": "==", "value": 1}]},
        {"to": "Fall2", "conditions": [{"param": "Fall", "op": "true"}, {"param": "FallNo", "op": ">", "value": 1}]} ] },
    { "name": "Fall1", "transitions": [ {"to": "Idle", "conditions": [{"param": "Fall", "op": "false"}]} ] },
    { "name": "Fall2", "transitions": [ {"to": "Idle", "conditions": [{"param": "Fall", "op": "false"}]} ] },
    { "name": "Die", "length": 0.5, "behaviours": [ {"type": "CountingBehaviour"} ],
      "transitions": [ {"to": "Dead", "hasExitTime": true, "exitTime": 1} ] },
    { "name": "Dead" } ],
  "anyState": [ {"to": "Die", "conditions": [{"param": "Die", "op": "true"}]} ] })";

class AnimatorTest : public ::testing::Test {
protected:
    // The cache is emptied after the root changes, so an asset loaded earlier under the same path
    // from another root is not handed out here.
    void SetUp() override {
        Resources::SetAssetsRoot(CRUMBLE_TEST_DATA);
        Resources::ClearCache();
    }
    void TearDown() override { Resources::ClearCache(); }
    // Sixty frames make one second of animation.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(1.0 / 60);
    }
    std::shared_ptr<AnimatorController> Controller(const char* text) {
        std::vector<std::string> errors;
        auto c = AnimatorController::Parse(json::parse(text), "test", &errors);
        // The message is evaluated only on failure, so errors[0] is not touched when the list is
        // empty.
        EXPECT_TRUE(errors.empty()) << errors[0];
        return c;
    }
    Engine engine;
};

}  // namespace

TEST_F(AnimatorTest, BoolAndIntParametersDriveTransitions) {
    auto* anim = SceneObject::Create("Figure")->AddComponent<Animator>();
    anim->SetController(Controller(kFigureController));
    // Setting the controller enters the default state at once, before any frame has run.
    EXPECT_EQ(anim->CurrentStateName(), "Stand");
    struct Step {
        const char* param;
        int value;  // bools as 0/1
        const char* expect;
    };
    // Parameters carry over from row to row. FallNo = 2 changes nothing while Fall is off, then
    // sends the next fall to Fall2. There, clearing Idle or changing FallNo has no effect, as
    // Fall2 looks at Fall alone; clearing Fall returns to Idle even though the Idle parameter is
    // now 0.
    std::vector<Step> story = {
        {"Idle", 1, "Idle"},  {"Fall", 1, "Fall1"}, {"Fall", 0, "Idle"},    {"FallNo", 2, "Idle"},
        {"Fall", 1, "Fall2"}, {"Idle", 0, "Fall2"}, {"FallNo", 1, "Fall2"}, {"Fall", 0, "Idle"},
    };
    for (const Step& s : story) {
        if (std::string(s.param) == "FallNo")
            anim->SetInteger(s.param, s.value);
        else
            anim->SetBool(s.param, s.value != 0);
        Frames(1);
        EXPECT_EQ(anim->CurrentStateName(), s.expect) << "after " << s.param << " = " << s.value;
    }
    EXPECT_TRUE(anim->GetBool("Fall") == false && anim->GetInteger("FallNo") == 1);
}

TEST_F(AnimatorTest, EnteringAStateCallsItsBehaviourOnce) {
    auto controller = Controller(kFigureController);
    auto* anim = SceneObject::Create("Figure")->AddComponent<Animator>();
    anim->SetController(controller);
    // Behaviours exist as soon as the controller is set, so the counters can be watched from
    // before the first entry. The cast holds because the controller names CountingBehaviour for
    // this state.
    auto& idle = static_cast<CountingBehaviour&>(*anim->Behaviours("Idle").at(0));
    anim->SetBool("Idle", true);
    Frames(90);  // 1.5 passes of the looping idle clip
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    EXPECT_EQ(idle.enters, 1);
    EXPECT_EQ(idle.exits, 0);
    // Ninety frames ran; the margin of two leaves room for the frame that enters the state.
    // Wrapping round the loop counts as neither an exit nor an entry.
    EXPECT_GE(idle.updates, 88);
    // FallNo still has its default of 1, so this goes to Fall1, and clearing Fall comes back to
    // Idle for the second entry.
    anim->SetBool("Fall", true);
    Frames(1);
    EXPECT_EQ(idle.exits, 1);
    anim->SetBool("Fall", false);
    Frames(1);
    EXPECT_EQ(idle.enters, 2) << "each entry counts once";

    // Two animators on one controller own separate behaviour instances.
    auto* other = SceneObject::Create("Other")->AddComponent<Animator>();
    other->SetController(controller);
    EXPECT_EQ(static_cast<CountingBehaviour&>(*other->Behaviours("Idle").at(0)).enters, 0);
}

TEST_F(AnimatorTest, AnyStateTriggerFiresOnceAndIsConsumed) {
    auto* anim = SceneObject::Create("Figure")->AddComponent<Animator>();
    anim->SetController(Controller(kFigureController));
    auto& die = static_cast<CountingBehaviour&>(*anim->Behaviours("Die").at(0));
    anim->SetBool("Idle", true);
    Frames(1);
    anim->SetTrigger("Die");
    Frames(1);
    EXPECT_EQ(anim->CurrentStateName(), "Die");
    nlohmann::json dump;
    anim->DumpState(dump);
    EXPECT_EQ(dump["parameters"]["Die"], false) << "the transition consumed the trigger";
    // About 0.35 s in, still short of the 0.5 s length. A trigger left set would let the any-state
    // transition fire again here.
    Frames(20);
    EXPECT_EQ(die.enters, 1) << "no re-entry while in the state";
    Frames(20);  // past the 0.5 s exit time
    EXPECT_EQ(anim->CurrentStateName(), "Dead");
    EXPECT_EQ(die.exits, 1);
    // Start from an empty object so that nothing read below can be left over from the first dump.
    dump = {};
    anim->DumpState(dump);
    EXPECT_EQ(dump["state"], "Dead");
    EXPECT_EQ(dump["parameters"]["Idle"], true);
    EXPECT_EQ(dump["parameters"]["FallNo"], 1);
}

TEST_F(AnimatorTest, EventAtTheEndOfAClipCallsTheNamedMethodOnceAndThePoseFollowsTheClip) {
    // Clip paths are relative to the animator's object, so Content and Badge must sit below it
    // under these names, while the name of the root itself does not matter. Fader and
    // EventReceiver go on the root beside the animator.
    auto* root = SceneObject::Create("HomePanel");
    auto* content = SceneObject::Create("Content");
    content->SetParent(root);
    auto* badge = SceneObject::Create("Badge");
    badge->SetParent(content);
    auto* fader = root->AddComponent<Fader>();
    auto* receiver = root->AddComponent<EventReceiver>();
    auto* anim = root->AddComponent<Animator>();
    anim->SetControllerPath("Animations/Panel/Controller");
    ASSERT_TRUE(anim->Controller());
    Frames(2);
    EXPECT_FLOAT_EQ(fader->alpha, 1.0f);

    anim->Play("Panel_out");
    Frames(15);  // 0.25 s: half way, smooth ease through the middle
    // Content rises from 0 to 4 and alpha falls from 1 to 0. A smooth ease is symmetric, so at
    // half time both are at their midpoints, 2 and 0.5.
    EXPECT_NEAR(content->LocalPosition().y, 2.0f, 0.05f);
    EXPECT_NEAR(fader->alpha, 0.5f, 0.02f);
    EXPECT_FALSE(badge->ActiveSelf());
    EXPECT_EQ(receiver->calls, 0);
    // That makes 31 frames, about 0.52 s. The pose stops at the last key, which is why the end
    // values can be compared so closely.
    Frames(16);  // past the end at 0.5 s
    EXPECT_EQ(receiver->calls, 1);
    EXPECT_FLOAT_EQ(content->LocalPosition().y, 4.0f);
    EXPECT_FLOAT_EQ(fader->alpha, 0.0f);
    Frames(120);
    EXPECT_EQ(receiver->calls, 1) << "a one-shot clip fires its events once";
    EXPECT_EQ(anim->CurrentStateName(), "Panel_out");
    // The state's time keeps running after a one-shot clip has ended, so values above 1 are normal
    // and mean that it is over.
    EXPECT_GT(anim->CurrentStateInfo().normalizedTime, 1.0f);

    // Playing the state again plays the events again.
    anim->Play("Panel_out");
    // Forty frames are 0.67 s, enough for the replay to pass the event at its end.
    Frames(40);
    EXPECT_EQ(receiver->calls, 2);
}

TEST_F(AnimatorTest, LoopingClipFiresEventsOncePerPassWithTheirArgument) {
    auto* obj = SceneObject::Create("Spinner");
    auto* receiver = obj->AddComponent<EventReceiver>();
    auto* anim = obj->AddComponent<Animator>();
    anim->SetController(Controller(R"({ "states": [ { "name": "Spin", "clip": {
        "loop": true, "length": 0.5,
        "events": [ {"time": 0, "function": "Note", "arg": "start"}, {"time": 0.25, "function": "Note", "arg": "mid"} ] } } ] })"));
    // The event at time 0 has to fire at the very start and again at the wrap at 0.5 s. Stopping
    // at 0.95 s stays clear of the next wrap at 1 s, which would add a third "start".
    Frames(57);  // 0.95 s, nearly two passes: 0, 0.25, 0.5, 0.75
    EXPECT_EQ(receiver->args, (std::vector<std::string>{"start", "mid", "start", "mid"}));
    LogCapture log;
    anim->SetController(Controller(R"({ "states": [ { "name": "S", "clip": {
        "events": [ {"time": 0.1, "function": "NobodyHasThis"} ] } } ] })"));
    // Ten frames reach 0.17 s, past the event at 0.1 s. The log capture must exist before they
    // run.
    Frames(10);
    EXPECT_TRUE(log.Contains("NobodyHasThis")) << "an event without a receiver is reported";
}

TEST_F(AnimatorTest, CrossFadeBlendsTheTwoPoses) {
    auto* obj = SceneObject::Create("Arm");
    auto* anim = obj->AddComponent<Animator>();
    // Both clips hold a constant pose, y = 0 and y = 2, so any height in between comes from the
    // blend alone. With no defaultState given, the first state is the one that starts.
    anim->SetController(Controller(R"({
      "parameters": [ {"name": "Up", "type": "bool"} ],
      "states": [
        { "name": "Down", "clip": { "loop": true, "curves": [ {"property": "localPosition", "keys": [[0, 0, 0, 0], [1, 0, 0, 0]]} ] },
          "transitions": [ {"to": "Raised", "duration": 0.5, "conditions": [{"param": "Up", "op": "true"}]} ] },
        { "name": "Raised", "clip": { "loop": true, "curves": [ {"property": "localPosition", "keys": [[0, 0, 2, 0], [1, 0, 2, 0]]} ] } } ] })"));
    Frames(1);
    anim->SetBool("Up", true);
    Frames(1);
    EXPECT_TRUE(anim->IsInTransition());
    Frames(15);  // 0.25 s into a 0.5 s fade
    // Half way through the fade, y is 0.5 * 2 = 1. One frame moves it by 2 / 30 = 0.067, more than
    // the tolerance, so the frame that starts the fade must not already advance it.
    EXPECT_NEAR(obj->LocalPosition().y, 1.0f, 0.05f);
    // Now 35 frames, 0.58 s, have passed since the fade began, so it is complete and the old pose
    // no longer has any weight.
    Frames(20);
    EXPECT_FALSE(anim->IsInTransition());
    EXPECT_EQ(anim->CurrentStateName(), "Raised");
    EXPECT_FLOAT_EQ(obj->LocalPosition().y, 2.0f);
}

TEST_F(AnimatorTest, EnableRestartsTheDefaultStateAndSpeedScalesTime) {
    auto* obj = SceneObject::Create("Figure");
    auto* anim = obj->AddComponent<Animator>();
    anim->SetController(Controller(kFigureController));
    anim->SetTrigger("Die");
    Frames(1);
    EXPECT_EQ(anim->CurrentStateName(), "Die");
    anim->SetEnabled(false);
    // One second is twice the length of Die; a running animator would have reached Dead by now.
    Frames(60);
    EXPECT_EQ(anim->CurrentStateName(), "Die") << "a disabled animator stands still";
    anim->SetEnabled(true);
    // The restart happens on enabling, without a frame in between. It leaves Die for the default
    // state rather than resuming where it stopped.
    EXPECT_EQ(anim->CurrentStateName(), "Stand");
    anim->SetTrigger("Die");
    Frames(1);
    anim->SetSpeed(0.5f);
    Frames(45);  // 0.75 s at half speed: 0.375 s of a 0.5 s state
    EXPECT_EQ(anim->CurrentStateName(), "Die");
    // Some 65 frames at half speed are about 0.54 s of state time, just past the exit at 0.5 s.
    Frames(20);
    EXPECT_EQ(anim->CurrentStateName(), "Dead");
}

TEST_F(AnimatorTest, LoadsFromATemplateField) {
    // The controller path and the speed are plain fields of the component here. The child objects
    // give the panel clip the same Content/Badge path as in the event test.
    auto tpl = Template::Parse(R"({ "objects": [ { "name": "Panel", "components": [
        { "type": "Fader" }, { "type": "Animator", "controller": "Animations/Panel/Controller", "speed": 2 } ],
        "children": [ { "name": "Content", "children": [ { "name": "Badge" } ] } ] } ] })",
                               "panel.json");
    ASSERT_TRUE(tpl);
    SceneObject* obj = tpl->InstantiateRoot(nullptr);
    auto* anim = obj->GetComponent<Animator>();
    ASSERT_TRUE(anim && anim->Controller());
    EXPECT_FLOAT_EQ(anim->Speed(), 2.0f);
    // Instantiating the template has already entered the default state; no frame has run yet.
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    anim->Play("Panel_out");
    Frames(16);  // 0.53 s at double speed: done
    EXPECT_FLOAT_EQ(obj->Find("Content")->LocalPosition().y, 4.0f);
}

TEST_F(AnimatorTest, ControllerErrorsNameWhatIsWrong) {
    std::vector<std::string> errors;
    // Each mistake stands alone so that it yields one message: an unknown parameter type, a
    // missing clip, ">" on a bool, an unknown target, an unknown parameter, three bad behaviours,
    // an any-state transition without conditions and an unknown default state.
    auto c = AnimatorController::Parse(json::parse(R"({
      "parameters": [ {"name": "On", "type": "bool"}, {"name": "N", "type": "int"}, {"name": "X", "type": "colour"} ],
      "defaultState": "Nowhere",
      "states": [
        { "name": "A", "clip": "Animations/Missing",
          "behaviours": [ {"type": "NoSuchBehaviour"}, {"type": "CountingBehaviour", "value": "three"},
                          {"type": "CountingBehaviour", "bogus": 1} ],
          "transitions": [ {"to": "B", "conditions": [{"param": "On", "op": ">", "value": 1}]},
                           {"to": "C"}, {"to": "B", "conditions": [{"param": "Nope", "op": "true"}]},
                           {"to": "B", "conditions": [{"param": "N", "op": "==", "value": 2}]} ] },
        { "name": "B" } ],
      "anyState": [ {"to": "A"} ] })"),
                                       "Animations/Broken", &errors);
    ASSERT_TRUE(c);
    // The order matters, as messages are compared by position: parameters first, then for the
    // state its clip, transitions and behaviours, then the any-state transitions and last the
    // default state. Behaviours come after transitions although the JSON lists them first.
    std::vector<std::string> expect = {
        "colour", "Animations/Missing", "'>'",    "'C'", "'Nope'", "NoSuchBehaviour", "value",
        "bogus",  "any-state",          "Nowhere"};
    ASSERT_EQ(errors.size(), expect.size());
    for (size_t i = 0; i < expect.size(); ++i)
        EXPECT_NE(errors[i].find(expect[i]), std::string::npos) << errors[i];
    // The survivor is the one that tests N == 2. A behaviour with a bad field is dropped whole,
    // even when its type is known, so none are left.
    EXPECT_EQ(c->States()[0].transitions.size(), 1u) << "the valid transition stays";
    EXPECT_EQ(c->States()[0].behaviours.size(), 0u);

    // The flawed controller must still be usable. Its default state does not exist, so the
    // animator starts in the first one, A.
    auto* anim = SceneObject::Create("A")->AddComponent<Animator>();
    anim->SetController(c);
    LogCapture log;
    anim->SetBool("Missing", true);
    // "On" is a bool, so setting it as an integer is refused with a message about the type.
    anim->SetInteger("On", 1);
    anim->Play("Nowhere");
    EXPECT_TRUE(log.Contains("Missing"));
    EXPECT_TRUE(log.Contains("another type"));
    EXPECT_TRUE(log.Contains("Nowhere"));
    // Asking for an unknown state leaves the current one running.
    EXPECT_EQ(anim->CurrentStateName(), "A");
}

TEST_F(AnimatorTest, DrivesUiFieldsByTypeAndFieldName) {
    // The fly tip's kind of clip: fade a canvas group and slide its rect.
    auto* tip = SceneObject::Create("FlyTextUI");
    auto* rect = tip->AddComponent<UiRect>();
    auto* group = tip->AddComponent<CanvasGroup>();
    auto* anim = tip->AddComponent<Animator>();
    // Each key holds the time and then one number per component: one for alpha, two for the
    // anchored position. The part before the dot picks the component type on the object, the part
    // after it the reflected field.
    anim->SetController(Controller(R"({ "states": [ { "name": "Fly", "clip": { "curves": [
        { "property": "CanvasGroup.alpha", "keys": [[0, 1], [1, 0]] },
        { "property": "UiRect.anchoredPosition", "keys": [[0, 0, 0], [1, 0, 200]] } ] } } ] })"));
    // Setting the controller was enough to start the clip. Half a second into its one-second
    // length, alpha is 0.5 and y is 100; a single frame moves y by 3.3, so the tolerance of 2 also
    // catches a clip that runs one frame early or late.
    Frames(30);
    EXPECT_NEAR(group->alpha, 0.5f, 0.02f);
    EXPECT_NEAR(rect->AnchoredPosition().y, 100.0f, 2.0f);
}
