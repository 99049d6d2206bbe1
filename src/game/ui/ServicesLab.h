#pragma once
// The services lab of the developer scene "GameScene": big buttons that each exercise one
// ready service the way a future screen would, with a status line saying what happened.
//   GrantCoinsButton          coins fly to the counter, which counts up as they land
//   RewardedVideoButton       a rewarded video under the pacing rules; pays with the same flight
//   FinishInterstitialButton  the level-end interstitial under its two cool-downs
//   MoreGamesButton           the cross-promotion entry point
//   HapticsButton             the success and fail haptic patterns
//   SceneModeButton           switches the lab's own scene-mode machine between two modes
// Scripts press them by path ("UIRoot/Canvas/Lab/GrantCoinsButton").

#include <string>

#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/SceneBase.h"
#include "game/core/SceneModeProxy.h"
#include "game/ui/ParticleSystemTarget.h"

namespace crumble {

class ServicesLab : public SceneBase {
    ENG_COMPONENT(ServicesLab)
public:
    static constexpr int GRANT_COINS = 100;
    static constexpr int VIDEO_COINS = 50;
    static constexpr const char* VIDEO_TYPE = "labCoins";
    // Coins leave the button, home in after half a second and land over the next second:
    // the counter starts counting as the first ones arrive.
    static constexpr float COINS_LAND_AFTER = 1.0f;
    static constexpr int FLIGHT_COINS = 18;
    // How far in front of the camera the coins fly (world units).
    static constexpr float FLIGHT_DEPTH = 8;
    // Seconds between the success and the fail haptic pattern.
    static constexpr float HAPTIC_GAP = 1.0f;

    eng::Ref<eng::Button> grantCoinsButton, rewardedVideoButton, finishInterstitialButton,
        moreGamesButton, hapticsButton, sceneModeButton;
    eng::Ref<eng::Text> statusText, sceneModeLabel;
    // The counter's coin icon: where the flights end.
    eng::Ref<eng::SceneObject> coinIcon;
    eng::Ref<ParticleSystemTarget> coinFlight;
    // A world object kept under the coin icon on screen; the flights' target.
    eng::Ref<eng::SceneObject> coinTarget;

    void OnGrantCoinsClick();
    void OnRewardedVideoClick();
    void OnFinishInterstitialClick();
    void OnMoreGamesClick();
    void OnHapticsClick();
    void OnSceneModeClick();

    // Banks `amount` coins and flies them from `from` (a UI element) to the counter, which
    // counts up as they land.
    void FlyCoins(eng::SceneObject* from, int amount);
    // The flight alone.
    void ShowCoinFlight(eng::SceneObject* from);
    void SetStatus(const std::string& text);
    const std::string& Status() const { return mStatus; }

    void Reflect(eng::FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    // A UI element's centre as a world point FLIGHT_DEPTH in front of the main camera.
    static bool UiToWorld(eng::SceneObject* ui, glm::vec3& out);
    std::string mStatus;
};

// The lab's scene modes: idle, and a pulse that beats the mode button and counts its time.
class LabIdleMode : public SceneModeProxy<ServicesLab> {
    ENG_COMPONENT(LabIdleMode)
public:
    void OnModeEnter(VX::LiteFSMState& state) override;
};

class LabPulseMode : public SceneModeProxy<ServicesLab> {
    ENG_COMPONENT(LabPulseMode)
public:
    void OnModeEnter(VX::LiteFSMState& state) override;
    void OnModeUpdate(VX::LiteFSMState& state) override;
    void OnModeExit(VX::LiteFSMState& state) override;
};

}  // namespace crumble
