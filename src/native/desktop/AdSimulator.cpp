/*
 * Plays one simulated ad at a time as a small state machine that Tick drives. Show records the
 * request and its start time; the next Tick puts up the overlay and posts the show message; later
 * ticks refresh the countdown until the time is up or a close was requested. Finish then posts the
 * outcome and takes the overlay down. Nothing advances between ticks, and the overlay's button
 * reaches the machine only through the mCloseRequested flag.
 */
#include "native/desktop/AdSimulator.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

namespace crumble::desktop {

namespace {
constexpr const char* ROOT_OBJECT = "__vxapplication__";
// Above every canvas of the game.
constexpr int AD_SORT_ORDER = 32000;

double Now() {
    return eng::Time::RealtimeSinceStartup();
}

eng::SceneObject* UiChild(eng::SceneObject* parent, const char* name) {
    auto* o = eng::SceneObject::Create(name);
    o->SetParent(parent, false);
    o->AddComponent<eng::UiRect>();
    return o;
}

eng::Text* AdLabel(eng::SceneObject* parent, const char* name, const std::string& text, int size,
                   glm::vec2 anchor, glm::vec2 boxSize) {
    auto* o = UiChild(parent, name);
    auto* rt = o->GetComponent<eng::UiRect>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->SetSize(boxSize);
    auto* t = o->AddComponent<eng::Text>();
    t->style.fontSize = size;
    t->style.bold = true;
    t->style.alignment = eng::TextAnchor::MiddleCenter;
    t->SetColor({1, 1, 1, 1});
    t->SetText(text);
    return t;
}
}  // namespace

void AdSimulator::Post(const char* method, const std::string& tag) {
    // With no engine running there is no queue to post to, so the message is dropped.
    if (eng::Engine::HasCurrent()) eng::Engine::Current().PostMessage(ROOT_OBJECT, method, tag);
}

void AdSimulator::Show(Kind kind, const std::string& tag, const DesktopSettings& settings) {
    // Ends the earlier ad as not watched. This has to precede the assignments below, because
    // Finish reports with the old mKind and mTag.
    if (mActive) Finish(false);
    mActive = true;
    mShowSent = false;
    mCloseRequested = false;
    mKind = kind;
    mTag = tag;
    mStart = Now();
    // A zero or negative length becomes a tenth of a second. The settings are copied here, so a
    // later change affects the next ad and not this one.
    mSeconds = settings.adSeconds > 0 ? settings.adSeconds : 0.1f;
    mCloseAfter = settings.closeAfter;
    eng::Log::Info("desktop ad: showing {} '{}' for {} s",
                   kind == Kind::Rewarded ? "rewarded video" : "interstitial", tag, mSeconds);
}

void AdSimulator::Close() {
    // Only a flag: the click comes from a button inside the overlay, and the overlay is destroyed
    // later, from Tick.
    if (mActive) mCloseRequested = true;
}

float AdSimulator::Remaining() const {
    if (!mActive) return 0;
    return std::max(0.0f, mSeconds - float(Now() - mStart));
}

void AdSimulator::Reset() {
    // Unlike Finish, this posts no messages and destroys nothing; it just lets go of the handles.
    mActive = false;
    mOverlay.Reset();
    mCountdown.Reset();
}

void AdSimulator::Tick() {
    if (!mActive) return;
    if (!mShowSent) {
        // The ad comes on screen in the frame after the request, as a real one would.
        mShowSent = true;
        BuildOverlay();
        Post("callback_didShowAdWithTag", mTag);
        return;
    }
    double elapsed = Now() - mStart;
    // A negative mCloseAfter means no automatic close. The tiny tolerance absorbs rounding when a
    // clock advanced in steps lands a hair short of the mark.
    if (mCloseAfter >= 0 && elapsed >= mCloseAfter - 1e-9) mCloseRequested = true;
    // Tested before the close request, so a close that falls in the same tick as the end still
    // counts as watched. With mSeconds 5, mCloseAfter 2 fails the reward and mCloseAfter 5 pays
    // it.
    if (elapsed >= mSeconds - 1e-9) {
        Finish(true);
        return;
    }
    if (mCloseRequested) {
        Finish(false);
        return;
    }
    // Rounded up, so 3.2 seconds left reads 4. The handle is empty when no overlay could be built.
    if (mCountdown) mCountdown->SetText(fmt::format("{}", int(std::ceil(Remaining()))));
}

void AdSimulator::Finish(bool watchedToEnd) {
    mActive = false;
    if (mKind == Kind::Rewarded)
        Post(watchedToEnd ? "callback_didCompleteAdWithTag" : "callback_didFailToCompleteAdWithTag",
             mTag);
    Post("callback_didHideAdWithTag", mTag);
    if (mOverlay) eng::Destroy(mOverlay.Get());
    mOverlay.Reset();
    mCountdown.Reset();
}

void AdSimulator::BuildOverlay() {
    if (!eng::Engine::HasCurrent()) return;
    auto* root = eng::SceneObject::Create("__ad_overlay__");
    // Keeps the overlay through a scene change while the ad runs.
    eng::MakePersistent(root);
    root->AddComponent<eng::Canvas>()->sortOrder = AD_SORT_ORDER;
    root->AddComponent<eng::UiRect>();

    auto* shade = UiChild(root, "Shade");
    shade->GetComponent<eng::UiRect>()->StretchToParent();
    shade->AddComponent<eng::Image>()->SetColor({0.08f, 0.08f, 0.12f, 0.94f});

    AdLabel(root, "Title", mKind == Kind::Rewarded ? "Ad - watch to the end for the reward" : "Ad",
            72, {0.5f, 0.6f}, {1000, 200});
    mCountdown = AdLabel(root, "Countdown", fmt::format("{}", int(std::ceil(mSeconds))), 120,
                         {0.5f, 0.45f}, {400, 200});

    auto* close = UiChild(root, "Close");
    auto* crt = close->GetComponent<eng::UiRect>();
    crt->anchorMin = crt->anchorMax = {0.88f, 0.93f};
    crt->SetSize({160, 160});
    auto* bg = close->AddComponent<eng::Image>();
    bg->SetColor({1, 1, 1, 0.25f});
    auto* button = close->AddComponent<eng::Button>();
    button->targetGraphic = bg;
    button->onClick.Subscribe(this, &AdSimulator::Close);
    AdLabel(close, "X", "X", 80, {0.5f, 0.5f}, {160, 160});
    // Finish destroys this root, and the shade, labels and button go with it as its children.
    mOverlay = root;
}

}  // namespace crumble::desktop
