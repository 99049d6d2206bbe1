#pragma once
// The settings menu of the level scenes: the settings button drops a column of buttons
// below it (rate, music, sound, share, vibration, achievements, privacy, rules, feedback)
// over a faint dark backdrop and folds them back on a second tap or a tap on the backdrop.
// Music, sound and vibration are switches whose icons show their state; the others open
// the platform's pages. Every use is reported to analytics.
//
// The buttons are made when the panel is created, from m_buttonNameList (kind names, top to
// bottom); kinds the platform lacks (no leaderboard, no privacy or feedback pages) make none
// and leave no gap. The panel's object sits where the settings button is: the buttons open
// at -(i + 1) * offset below it.
//
// Fields: "btnSpritePath", "offset", "openTime", "maskAlpha", "m_buttonNameList" (names of
// SettingBtnEnum).

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace eng {
class Image;
class SceneObject;
class Texture2D;
}  // namespace eng

namespace crumble {

enum class SettingBtnEnum {
    Rate,
    Music,
    Sound,
    Share,
    Vibrate,
    GameCenter,
    Privacy,
    Rules,
    Feedback
};
// The kind's name: the scene object of its button and the analytics "type".
const char* SettingBtnName(SettingBtnEnum kind);
// The kind named `name` into `out`; false (out untouched) for a name of no kind.
bool ParseSettingBtn(const std::string& name, SettingBtnEnum& out);

class SettingUI : public eng::Component {
    ENG_COMPONENT(SettingUI)
public:
    static constexpr const char* VIBRATE_KEY = "is_vibrate_on";

    std::string btnSpritePath = "GameTexture/home/setting/";
    float offset = 90;
    float openTime = 0.2f;
    std::vector<SettingBtnEnum> m_buttonNameList;
    std::vector<eng::Handle<eng::Image>> mImageList;
    eng::Handle<eng::SceneObject> mSettingGo;
    eng::Handle<eng::SceneObject> mSettingMaskGo;
    eng::Handle<eng::Image> mSettingMaskImage;
    float maskAlpha = 10.0f / 255.0f;
    bool isSettingShow = false;

    // Drops the buttons to their places below the settings button and fades the backdrop in.
    void Show();
    // Folds the buttons back and fades the backdrop out; the menu counts as shown until then.
    void Hide();
    // The settings button: opens the menu, or folds it when it is shown.
    void OnSettingClick();
    // A tap on the backdrop folds the menu.
    void OnMaskClick();
    // Makes the (hidden) button of a kind at the end of the column, unless the platform
    // has no page for it.
    void AddButton(SettingBtnEnum settingBtn);
    // Destroys the button of a kind; an open menu closes the gap at once.
    void RemoveBtn(SettingBtnEnum btnType);

    // Opens the store's rating page (at most once per 0.5 s).
    void OnRateClick();
    // Switches the background music, its icon and preference, and reports it.
    void OnMusicClick();
    // Switches the sound effects, its icon and preference, and reports it.
    void OnSoundClick();
    // Shares a picture of the screen with the share text (at most once per 0.5 s).
    void OnShareClick();
    // Switches haptics ("is_vibrate_on"), its icon, and reports it.
    void OnVibrateClick();
    // Opens the platform's achievements page and reports it.
    void OnGameCenterClick();
    // Opens the privacy page (the three pages share one 0.5 s throttle).
    void OnPrivacyClick();
    // Opens the rules page.
    void OnRulesClick();
    // Opens the feedback page.
    void OnFeedbackClick();

    // The icon file name a kind shows now.
    static std::string IconName(SettingBtnEnum kind);

    void Reflect(eng::FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void SetIcon(SettingBtnEnum kind);
    void Report(SettingBtnEnum kind, const bool* isOpen);
    std::string ShowTag() const;
    std::string HideTag() const;
    std::vector<std::string> mButtonNames;
};

}  // namespace crumble
