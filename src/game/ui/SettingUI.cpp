/*
 * Turns configured kind names into a column of buttons once, in OnCreate, then moves between an
 * open and a folded state with tweens. AddButton creates each button folded and inactive, and its
 * place in mImageList decides how far down Show drops it. Show and Hide each kill the other's
 * tweens through per-panel tags before starting their own. The click handlers change a stored
 * setting or call the platform application. For the switches the setting is written first, because
 * SetIcon and the report work from the new state.
 */
#include "game/ui/SettingUI.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiTweens.h"
#include "game/audio/SampleSound2D.h"
#include "game/config/StringTemplate.h"
#include "game/core/GameApplication.h"
#include "game/core/TolvaUtils.h"

namespace crumble {

ENG_REGISTER_COMPONENT(SettingUI);

namespace {
// Indexed by the enum's integer value, so the order must match SettingBtnEnum: Vibrate is 4 and
// KIND_NAMES[4] is "Vibrate". A kind added to the enum needs its name at the same position here
// and its handler at the same position in AddButton.
constexpr const char* KIND_NAMES[] = {"Rate",       "Music",   "Sound", "Share",   "Vibrate",
                                      "GameCenter", "Privacy", "Rules", "Feedback"};
constexpr float FADE_SECONDS = 0.2f;

VX::VXApplication* App() {
    return GameApplication::Instance();
}
}  // namespace

const char* SettingBtnName(SettingBtnEnum kind) {
    return KIND_NAMES[int(kind)];
}

// Compares the whole name with case: "Music" gives the kind with index 1, while "music" matches
// nothing and returns false.
bool ParseSettingBtn(const std::string& name, SettingBtnEnum& out) {
    for (int i = 0; i < int(std::size(KIND_NAMES)); ++i)
        if (name == KIND_NAMES[i]) {
            out = SettingBtnEnum(i);
            return true;
        }
    return false;
}

void SettingUI::Reflect(eng::FieldVisitor& v) {
    v.Field("btnSpritePath", btnSpritePath);
    v.Field("offset", offset);
    v.Field("openTime", openTime);
    v.Field("maskAlpha", maskAlpha);
    // The layout key m_buttonNameList fills the string list mButtonNames, not the enum vector that
    // bears the key's name; OnCreate parses the strings into that vector.
    v.Field("m_buttonNameList", mButtonNames);
}

void SettingUI::DumpState(nlohmann::json& out) const {
    out["isSettingShow"] = isSettingShow;
    nlohmann::json buttons = nlohmann::json::array();
    for (auto& img : mImageList)
        if (img) buttons.push_back(img->Owner()->Name());
    out["buttons"] = buttons;
}

std::string SettingUI::ShowTag() const {
    // Scoped to this panel, so that closing it never stops another panel's "Show".
    return fmt::format("Show#{}", Owner()->InstanceId());
}
// Folding has its own tag, so Show can kill a running fold and Hide a running opening without
// touching the tweens they are about to start.
std::string SettingUI::HideTag() const {
    return fmt::format("Hide#{}", Owner()->InstanceId());
}

std::string SettingUI::IconName(SettingBtnEnum kind) {
    switch (kind) {
        case SettingBtnEnum::Rate:
            return "rate";
        case SettingBtnEnum::Music:
            return SampleSound2D::IsBackgroundMute() ? "music_off" : "music_on";
        case SettingBtnEnum::Sound:
            return SampleSound2D::IsSoundEffectMute() ? "sound_off" : "sound_on";
        case SettingBtnEnum::Share:
            return "share";
        case SettingBtnEnum::Vibrate:
            // A preference that was never stored reads as 1, so vibration shows as on until the
            // player switches it; a stored value other than 1 counts as off.
            return eng::Prefs::GetInt(VIBRATE_KEY, 1) == 1 ? "vibrate_on" : "vibrate_off";
        case SettingBtnEnum::GameCenter:
            return "gamecenter";
        case SettingBtnEnum::Privacy:
            return "btn_privacy";
        case SettingBtnEnum::Rules:
            return "btn_rules";
        case SettingBtnEnum::Feedback:
            return "btn_feedback";
    }
    // Reached just for a value outside the enum, since the switch returns for each named kind.
    return "";
}

void SettingUI::OnCreate() {
    m_buttonNameList.clear();
    for (const std::string& name : mButtonNames) {
        SettingBtnEnum kind;
        if (ParseSettingBtn(name, kind))
            m_buttonNameList.push_back(kind);
        else
            eng::Log::Warn("SettingUI on {}: unknown button kind '{}' in m_buttonNameList",
                           Owner()->Path(), name);
    }
    // The buttons come before the backdrop is handled below. AddButton also moves what it makes to
    // the first sibling place, so in the reverse order the buttons would end up behind the
    // backdrop.
    for (SettingBtnEnum kind : m_buttonNameList) AddButton(kind);

    eng::SceneObject* setting = TolvaUtils::FindSceneObject(Owner(), "settingBtn");
    mSettingGo = setting;
    if (auto* b = setting ? setting->GetComponent<eng::Button>() : nullptr)
        b->onClick.Subscribe(this, &SettingUI::OnSettingClick);
    else
        eng::Log::Warn("SettingUI on {}: no button \"settingBtn\" below it", Owner()->Path());

    eng::SceneObject* mask = TolvaUtils::FindSceneObject(Owner(), "settingMask");
    mSettingMaskGo = mask;
    if (mask) {
        mask->SetActive(false);
        if (auto* b = mask->GetComponent<eng::Button>())
            b->onClick.Subscribe(this, &SettingUI::OnMaskClick);
        mSettingMaskImage = mask->GetComponent<eng::Image>();
        // Drawn behind the buttons.
        mask->SetAsFirstSibling();
    } else {
        eng::Log::Warn("SettingUI on {}: no backdrop \"settingMask\" below it", Owner()->Path());
    }
}

// The tweens are stopped by tag first, then the two clicks are unsubscribed. The handles are
// tested because the child objects may be gone before this component.
void SettingUI::OnDestroy() {
    eng::Tween::Kill(ShowTag());
    eng::Tween::Kill(HideTag());
    if (auto* s = mSettingGo.Get())
        if (auto* b = s->GetComponent<eng::Button>())
            b->onClick.Unsubscribe(this, &SettingUI::OnSettingClick);
    if (auto* m = mSettingMaskGo.Get())
        if (auto* b = m->GetComponent<eng::Button>())
            b->onClick.Unsubscribe(this, &SettingUI::OnMaskClick);
}

void SettingUI::AddButton(SettingBtnEnum settingBtn) {
    // Kinds the platform has no page for make no button at all.
    VX::VXApplication* app = App();
    bool wanted = true;
    switch (settingBtn) {
        case SettingBtnEnum::GameCenter:
            wanted = app->leaderboardSupported();
            break;
        case SettingBtnEnum::Privacy:
        case SettingBtnEnum::Rules:
            wanted = app->IsNeedShowPrivacy();
            break;
        case SettingBtnEnum::Feedback:
            wanted = app->IsNeedShowFeedBack();
            break;
        default:
            break;
    }
    // Leaving before anything is created keeps the kind out of mImageList, and the buttons after
    // it take the next free index.
    if (!wanted) return;

    auto* go = eng::SceneObject::Create(SettingBtnName(settingBtn), Owner()->GetScene());
    go->SetParent(Owner(), false);
    go->SetLayer(Owner()->Layer());
    go->AddComponent<eng::UiRect>();
    go->SetLocalPosition(glm::vec3(0));
    go->SetLocalScale(glm::vec3(1));
    auto* image = go->AddComponent<eng::Image>();
    auto* button = go->AddComponent<eng::Button>();

    using Handler = void (SettingUI::*)();
    // Same order as SettingBtnEnum, because the kind's integer picks the entry: Share is 3 and
    // gets OnShareClick.
    static constexpr Handler HANDLERS[] = {
        &SettingUI::OnRateClick,    &SettingUI::OnMusicClick,   &SettingUI::OnSoundClick,
        &SettingUI::OnShareClick,   &SettingUI::OnVibrateClick, &SettingUI::OnGameCenterClick,
        &SettingUI::OnPrivacyClick, &SettingUI::OnRulesClick,   &SettingUI::OnFeedbackClick};
    button->onClick.Subscribe(this, HANDLERS[int(settingBtn)]);

    image->SetSpritePath(btnSpritePath + IconName(settingBtn));
    // Stays inactive at the parent's origin, the folded position from which Show drops it.
    go->SetActive(false);
    go->SetAsFirstSibling();
    // Needs the sprite path set above, since the native size comes from the sprite.
    image->SetNativeSize();
    mImageList.emplace_back(image);
}

// Finds the button by the name AddButton gave it and reloads the icon for the current state, so
// callers change the setting first. A kind without a button is skipped quietly.
void SettingUI::SetIcon(SettingBtnEnum kind) {
    if (eng::SceneObject* go = TolvaUtils::FindSceneObject(Owner(), SettingBtnName(kind)))
        if (auto* image = go->GetComponent<eng::Image>())
            image->SetSpritePath(btnSpritePath + IconName(kind));
}

void SettingUI::RemoveBtn(SettingBtnEnum btnType) {
    eng::SceneObject* go = TolvaUtils::FindSceneObject(Owner(), SettingBtnName(btnType));
    if (!go) return;
    auto* image = go->GetComponent<eng::Image>();
    // Drops the removed button's entry together with handles already dead, which is why the loop
    // below can use each image without a test. It runs before Destroy, while the image pointer
    // still identifies the entry.
    std::erase_if(mImageList, [image](auto& h) { return !h || h.Get() == image; });
    eng::Destroy(go);
    // A folded menu needs no repositioning, as Show works out the places from the indices. In an
    // open one with offset 90, removing the second of three buttons moves the third from -270 to
    // -180.
    if (!isSettingShow) return;
    for (size_t i = 0; i < mImageList.size(); ++i) {
        eng::Image* img = mImageList[i].Get();
        img->Owner()->SetActive(true);
        if (auto* rt = img->Rect()) rt->SetAnchoredPosition({0, -float(i + 1) * offset});
    }
}

void SettingUI::Show() {
    // A fold still running would pull the buttons back up and switch them off at its end, so it is
    // stopped before the opening starts.
    eng::Tween::Kill(HideTag());
    isSettingShow = true;
    for (size_t i = 0; i < mImageList.size(); ++i) {
        eng::Image* img = mImageList[i].Get();
        if (!img) continue;
        img->Owner()->SetActive(true);
        // The first button goes to -offset, not 0, to clear the settings button: with offset 90
        // the places are -90, -180, -270.
        eng::UiTween::AnchorPosY(img->Rect(), -float(i + 1) * offset, openTime)
            .SetEase(eng::Ease::OutBack)
            .SetId(ShowTag());
    }
    if (auto* mask = mSettingMaskGo.Get()) {
        mask->SetActive(true);
        if (auto* img = mSettingMaskImage.Get()) {
            // Starts fully transparent, so the fade does not begin from whatever alpha an earlier
            // opening or fold left.
            img->SetColor({0, 0, 0, 0});
            eng::UiTween::Fade(img, maskAlpha, FADE_SECONDS).SetId(ShowTag());
        }
    }
    if (auto* s = mSettingGo.Get())
        eng::Tween::LocalRotate(s, {0, 0, -90}, FADE_SECONDS)
            .SetEase(eng::Ease::OutBack)
            .SetId(ShowTag());
}

void SettingUI::Hide() {
    eng::Tween::Kill(ShowTag());
    for (auto& h : mImageList) {
        eng::Image* img = h.Get();
        if (!img) continue;
        img->Owner()->SetActive(true);
        // The callback holds a handle rather than a pointer because RemoveBtn may destroy the
        // button while it is still folding.
        eng::Handle<eng::SceneObject> go(img->Owner());
        eng::UiTween::AnchorPosY(img->Rect(), 0, openTime)
            .OnComplete([go] {
                if (go) go->SetActive(false);
            })
            .SetId(HideTag());
    }
    if (auto* s = mSettingGo.Get())
        eng::Tween::LocalRotate(s, {0, 0, 0}, FADE_SECONDS).SetId(HideTag());
    eng::Handle<SettingUI> self(this);
    // Clears isSettingShow when the backdrop's fade ends, so a tap on the settings button before
    // that calls Hide again. This follows FADE_SECONDS, not openTime: with openTime at 0.5 the
    // menu counts as closed after 0.2 s while the buttons still move.
    auto closed = [self] {
        if (!self) return;
        if (auto* mask = self->mSettingMaskGo.Get()) mask->SetActive(false);
        self->isSettingShow = false;
    };
    if (auto* img = mSettingMaskImage.Get())
        eng::UiTween::Fade(img, 0, FADE_SECONDS).OnComplete(closed).SetId(HideTag());
    else
        closed();
}

void SettingUI::OnSettingClick() {
    if (isSettingShow)
        Hide();
    else
        Show();
}

void SettingUI::OnMaskClick() {
    Hide();
}

// A null isOpen leaves "isopen" out of the event, for kinds that open a page and have no on or off
// state.
void SettingUI::Report(SettingBtnEnum kind, const bool* isOpen) {
    VX::AnalyticsMap params;
    params.Add("type", SettingBtnName(kind));
    if (isOpen) params.Add("isopen", *isOpen);
    App()->EngineAnalyticsCustom("setting", params);
}

void SettingUI::OnRateClick() {
    if (!TolvaUtils::CanClick("rate", 0.5f)) return;
    App()->RateByUrl();
    App()->EngineAnalyticsCustom("rate", "from", eng::Engine::Current().Scenes().ActiveSceneName());
}

void SettingUI::OnShareClick() {
    if (!TolvaUtils::CanClick("share", 0.5f)) return;
    // The shared pointer keeps the picture alive through the Share call below, which receives just
    // a raw pointer.
    std::shared_ptr<eng::Texture2D> shot = TolvaUtils::DoSnapshot();
    auto row = StringTemplate::Tem("Share:Text1");
    if (!row)
        eng::Log::Warn("SettingUI: StringTemplate has no Share:Text1; sharing the picture alone");
    App()->Share(row ? std::optional<std::string>(row->text) : std::nullopt, shot.get());
    App()->EngineAnalyticsCustom("share", "from",
                                 eng::Engine::Current().Scenes().ActiveSceneName());
}

void SettingUI::OnMusicClick() {
    SampleSound2D::SetIsBackgroundMute(!SampleSound2D::IsBackgroundMute());
    SetIcon(SettingBtnEnum::Music);
    // Read back after the switch, so the report carries the new state: true means the music now
    // plays.
    bool on = !SampleSound2D::IsBackgroundMute();
    Report(SettingBtnEnum::Music, &on);
}

void SettingUI::OnSoundClick() {
    SampleSound2D::SetIsSoundEffectMute(!SampleSound2D::IsSoundEffectMute());
    SetIcon(SettingBtnEnum::Sound);
    bool on = !SampleSound2D::IsSoundEffectMute();
    Report(SettingBtnEnum::Sound, &on);
}

void SettingUI::OnVibrateClick() {
    // Uses the same default of 1 as IconName, so the first tap on a fresh install writes 0 and
    // reports off.
    bool wasOn = eng::Prefs::GetInt(VIBRATE_KEY, 1) == 1;
    eng::Prefs::SetInt(VIBRATE_KEY, wasOn ? 0 : 1);
    SetIcon(SettingBtnEnum::Vibrate);
    bool on = !wasOn;
    Report(SettingBtnEnum::Vibrate, &on);
}

void SettingUI::OnGameCenterClick() {
    App()->ShowAchievements();
    Report(SettingBtnEnum::GameCenter, nullptr);
}

void SettingUI::OnPrivacyClick() {
    if (TolvaUtils::CanClick("Privacy", 0.5f))
        App()->ShowPrivacy(VX::VXApplication::PrivacyType::Privacy);
}

void SettingUI::OnRulesClick() {
    if (TolvaUtils::CanClick("Privacy", 0.5f))
        App()->ShowPrivacy(VX::VXApplication::PrivacyType::Rules);
}

void SettingUI::OnFeedbackClick() {
    if (TolvaUtils::CanClick("Privacy", 0.5f))
        App()->ShowPrivacy(VX::VXApplication::PrivacyType::Feedback);
}

}  // namespace crumble
