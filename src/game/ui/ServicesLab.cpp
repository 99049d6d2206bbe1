/*
 * Connects six test buttons to game services and reports each outcome through SetStatus. OnStart
 * brings up the application root, subscribes the buttons and registers the two scene modes before
 * entering the idle one. Coin rewards are split in two: GameManager banks the amount and announces
 * it later, while ShowCoinFlight only draws the coins, so the balance never depends on the
 * visuals. The two mode classes at the end reach the lab through Main and change its label, button
 * and status.
 */
#include "game/ui/ServicesLab.h"
#include "engine/core/Reflect.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/platform/RemoteSettings.h"
#include "engine/tween/Tween.h"
#include "game/core/GameApplication.h"
#include "game/core/GameManager.h"
#include "game/core/TolvaUtils.h"
#include "game/promo/VXMoreGame.h"
#include "game/promo/VXMoreGameView.h"

namespace crumble {

ENG_REGISTER_COMPONENT(ServicesLab);
ENG_REGISTER_COMPONENT(LabIdleMode);
ENG_REGISTER_COMPONENT(LabPulseMode);

namespace {
float Now() {
    return float(eng::Time::RealtimeSinceStartup());
}
}  // namespace

void ServicesLab::Reflect(eng::FieldVisitor& v) {
    v.Field("grantCoinsButton", grantCoinsButton);
    v.Field("rewardedVideoButton", rewardedVideoButton);
    v.Field("finishInterstitialButton", finishInterstitialButton);
    v.Field("moreGamesButton", moreGamesButton);
    v.Field("hapticsButton", hapticsButton);
    v.Field("sceneModeButton", sceneModeButton);
    v.Field("statusText", statusText);
    v.Field("sceneModeLabel", sceneModeLabel);
    v.Field("coinIcon", coinIcon);
    v.Field("coinFlight", coinFlight);
    v.Field("coinTarget", coinTarget);
}

void ServicesLab::DumpState(nlohmann::json& out) const {
    out["status"] = mStatus;
    // Before OnStart has entered a mode there may be no current state, which is dumped as "None".
    auto* mode = mSceneModeFSM.CurState();
    out["sceneMode"] = mode ? mode->Name : "None";
}

void ServicesLab::OnStart() {
    // Started on its own (F5, --scene), the lab still needs the root and its services.
    GameApplication::Instance();
    // The panel needs its manifest and a preview before the button can show it.
    VX::VXMoreGame::Instance()->Fetch();
    // A button left unset in the scene is skipped, so the lab works with only some of them.
    auto hook = [this](eng::Ref<eng::Button>& b, void (ServicesLab::*fn)()) {
        if (auto* button = b.Get()) button->onClick.Subscribe(this, fn);
    };
    hook(grantCoinsButton, &ServicesLab::OnGrantCoinsClick);
    hook(rewardedVideoButton, &ServicesLab::OnRewardedVideoClick);
    hook(finishInterstitialButton, &ServicesLab::OnFinishInterstitialClick);
    hook(moreGamesButton, &ServicesLab::OnMoreGamesClick);
    hook(hapticsButton, &ServicesLab::OnHapticsClick);
    hook(sceneModeButton, &ServicesLab::OnSceneModeClick);

    // Both modes are registered before the first switch, so that either can be entered by type.
    AddSceneModeProxy<LabIdleMode, ServicesLab>();
    AddSceneModeProxy<LabPulseMode, ServicesLab>();
    SwitchSceneMode<LabIdleMode>();
    SetStatus("Tap a service to try it.");
}

void ServicesLab::OnUpdate() {
    SceneBase::OnUpdate();
    // The screen may change size (a window, a rotated phone): keep the target on the icon.
    glm::vec3 p;
    // If the icon cannot be projected, the target keeps its last position.
    if (coinTarget.Get() && UiToWorld(coinIcon.Get(), p)) coinTarget->SetPosition(p);
}

bool ServicesLab::UiToWorld(eng::SceneObject* ui, glm::vec3& out) {
    return TolvaUtils::UIToWorldPoint(ui, FLIGHT_DEPTH, out);
}

void ServicesLab::SetStatus(const std::string& text) {
    mStatus = text;
    if (auto* t = statusText.Get()) t->SetText(text);
}

void ServicesLab::FlyCoins(eng::SceneObject* from, int amount) {
    // Banked at once by the progress singleton; the counter hears of it as the coins land.
    GameManager::Instance()->AddCoinShowLater(amount, COINS_LAND_AFTER);
    ShowCoinFlight(from);
}

void ServicesLab::ShowCoinFlight(eng::SceneObject* from) {
    glm::vec3 start;
    ParticleSystemTarget* flight = coinFlight.Get();
    // start is filled in by the last test, so it is used only when the projection succeeded.
    if (flight && coinTarget.Get() && UiToWorld(from, start)) {
        glm::vec3 end;
        // The target is moved before Play so the coins head for the icon's present place. If that
        // projection fails they still fly, to where the target last was.
        if (UiToWorld(coinIcon.Get(), end)) coinTarget->SetPosition(end);
        flight->Play(start, coinTarget.Get(), FLIGHT_COINS);
    }
}

void ServicesLab::OnGrantCoinsClick() {
    auto* button = grantCoinsButton.Get();
    FlyCoins(button ? button->Owner() : nullptr, GRANT_COINS);
    SetStatus(fmt::format("Granted {} coins.", GRANT_COINS));
}

void ServicesLab::OnRewardedVideoClick() {
    // Sampled before the video is requested, and captured below so the close callback knows
    // whether there was a video to watch.
    bool ready = GameApplication::Instance()->IsIncentivizedAdAvailable();
    SetStatus(ready ? "Rewarded video: showing. Watch to the end for the coins."
                    : "Rewarded video: none ready.");
    VX::AnalyticsMap extra;
    extra.Add("lab", "services");
    eng::Handle<ServicesLab> self(this);
    // The pay goes through the progress singleton whatever became of the lab meanwhile (a
    // scene change while the video plays): only the flight and the status need the lab.
    GameManager::Instance()->WatchVideo(
        [self] {
            // Paid before the lab is tested, so a lab destroyed during the video does not cost the
            // player the coins.
            GameManager::Instance()->AddCoinShowLater(VIDEO_COINS, COINS_LAND_AFTER);
            if (!self) return;
            auto* button = self->rewardedVideoButton.Get();
            self->ShowCoinFlight(button ? button->Owner() : nullptr);
            self->SetStatus(fmt::format("Rewarded video: +{} coins.", VIDEO_COINS));
        },
        VIDEO_TYPE, &extra, std::to_string(VIDEO_COINS),
        [self, ready] {
            // When no video was ready, the "none ready" status stays instead of being replaced by
            // a message about closing one.
            if (self && ready) self->SetStatus("Rewarded video: closed before the end, no coins.");
        });
}

void ServicesLab::OnFinishInterstitialClick() {
    // The pacing itself is silent; the lab says which rule held the ad back.
    GameManager* gm = GameManager::Instance();
    // The times are read before the ad is requested, because a shown ad moves
    // FinishInterstitialAdIntervalTime and the wait reported would then be wrong.
    float now = Now();
    float sinceVideo = now - gm->LastRewardVideoEndTime;
    float interval = float(eng::RemoteSettings::GetInt(GameManager::FINISH_INTERVAL_KEY,
                                                       GameManager::FINISH_INTERVAL_DEFAULT));
    // Despite its name, the manager's field holds a moment, not a length: it is subtracted from
    // now to get the seconds since the last ad. While it is still 0, the result counts from app
    // start.
    float sinceLast = now - gm->FinishInterstitialAdIntervalTime;
    float shownBefore = gm->FinishInterstitialAdIntervalTime;
    gm->ShowFinishInterstitialAd();
    // The video cool-down is tested first, so it is the reason given when both rules apply. If the
    // last ad was 25 s ago and the interval is 40 s, the second branch reports "25 s of 40 s".
    // Past both, a changed time means an ad was shown, and an unchanged one means none was ready.
    if (sinceVideo < gm->InterstitialAdCoolDownTime)
        SetStatus(
            fmt::format("Interstitial: held back, a video ended {:.0f} s ago ({:.0f} s "
                        "cool-down).",
                        sinceVideo, gm->InterstitialAdCoolDownTime));
    else if (sinceLast < interval)
        SetStatus(fmt::format("Interstitial: too soon, {:.0f} s of {:.0f} s since {}.", sinceLast,
                              interval, shownBefore == 0 ? "app start" : "the last one"));
    else if (gm->FinishInterstitialAdIntervalTime != shownBefore)
        SetStatus("Interstitial: showing.");
    else
        SetStatus("Interstitial: due, but none ready.");
}

void ServicesLab::OnMoreGamesClick() {
    // The cross-promotion panel when its manifest and a preview are in; until then the
    // facade's own more-games page.
    VX::VXMoreGame* promo = VX::VXMoreGame::Instance();
    if (promo->CanShow()) {
        // Show can still return null after CanShow agreed, so the code falls through to the checks
        // below.
        if (auto* view = promo->Show(Owner()->Parent())) {
            SetStatus("More games: " + view->MoregameName() + ".");
            return;
        }
    }
    // A panel that is already open is reported here, before the fallback page could be opened over
    // it.
    if (VX::VXMoreGameView::LastMoreGameView.Get()) {
        SetStatus("More games: the panel is already up.");
        return;
    }
    GameApplication::Instance()->MoreGameClick();
    SetStatus(
        promo->State() == VX::MoreGameState::fetchfailed
            ? "More games: no manifest (download failed, retrying); opened the more-games page."
            : "More games: no panel yet; opened the more-games page.");
}

void ServicesLab::OnHapticsClick() {
    // The success pattern, then the fail pattern once it has played out.
    TolvaUtils::SuccessTaptic();
    // The callback captures nothing from the lab, so the second pattern does not need the lab to
    // exist.
    eng::Tween::Delay(HAPTIC_GAP, [] { TolvaUtils::FailTaptic(); });
    SetStatus("Haptics: success pattern, then fail pattern.");
}

void ServicesLab::OnSceneModeClick() {
    auto* mode = mSceneModeFSM.CurState();
    // Toggles by name; anything other than the pulse mode, including no mode at all, leads to the
    // pulse.
    if (mode && mode->Name == LabPulseMode::STATIC_TYPE_NAME)
        SwitchSceneMode<LabIdleMode>();
    else
        SwitchSceneMode<LabPulseMode>();
}

void LabIdleMode::OnModeEnter(VX::LiteFSMState& state) {
    SceneModeProxy::OnModeEnter(state);
    // Replaces the running "PULSE" time that the other mode leaves on the label.
    if (auto* label = Main ? Main->sceneModeLabel.Get() : nullptr) label->SetText("SCENE MODE");
    // The first entry, made by OnStart, comes from "None" and is not reported as a switch.
    if (Main && state.LastState != "None")
        Main->SetStatus(fmt::format("Scene mode: {} (from {}).", state.Name, state.LastState));
}

void LabPulseMode::OnModeEnter(VX::LiteFSMState& state) {
    SceneModeProxy::OnModeEnter(state);
    if (Main)
        Main->SetStatus(fmt::format("Scene mode: {} (from {}).", state.Name, state.LastState));
}

void LabPulseMode::OnModeUpdate(VX::LiteFSMState& state) {
    if (!Main) return;
    if (auto* label = Main->sceneModeLabel.Get())
        label->SetText(fmt::format("PULSE {:.1f} s", state.TickTime));
    if (auto* button = Main->sceneModeButton.Get()) {
        // The scale swings between 0.94 and 1.06. At 6 radians per second, one beat takes about
        // 1.05 s.
        float s = 1 + 0.06f * std::sin(state.TickTime * 6.0f);
        button->Owner()->SetLocalScale({s, s, 1});
    }
    Main->SetStatus(fmt::format("Scene mode: {} for {:.1f} s, {} updates.", state.Name,
                                state.TickTime, state.LoopTimes));
}

void LabPulseMode::OnModeExit(VX::LiteFSMState& state) {
    SceneModeProxy::OnModeExit(state);
    // The pulse can stop at any point of its swing, so the size is put back to exactly 1;
    // otherwise the button could stay at, say, 1.04.
    if (auto* button = Main ? Main->sceneModeButton.Get() : nullptr)
        button->Owner()->SetLocalScale({1, 1, 1});
}

}  // namespace crumble
