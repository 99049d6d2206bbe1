#include "game/ui/WinPanel.h"
#include "engine/core/Reflect.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/config/LocalizedLabels.h"
#include "game/core/GameApplication.h"
#include "game/core/GameManager.h"
#include "game/core/LoadingScene.h"
#include "game/core/TolvaUtils.h"
#include "game/services/VXAnalyticsCustom.h"
#include "game/ui/CoinFlight.h"

namespace crumble {

ENG_REGISTER_COMPONENT(WinPanel);

namespace {
// Stars pop in one after another once the panel is up.
constexpr float STAR_FIRST_DELAY = 0.25f;
// Added once per list position: the third star starts at 0.25 + 2 * 0.22 = 0.69 s and is full size
// at 1.04 s.
constexpr float STAR_INTERVAL = 0.22f;
constexpr float STAR_POP_SECONDS = 0.35f;
}  // namespace

void WinPanel::Reflect(eng::FieldVisitor& v) {
    v.Field("mStarImageList", mStarImageList);
    v.Field("mNextBtn", mNextBtn);
    v.Field("mRetryBtn", mRetryBtn);
    v.Field("mTitleText", mTitleText);
    v.Field("mMessageText", mMessageText);
    v.Field("failTitle", failTitle);
    v.Field("failMessage", failMessage);
    v.Field("savedMessage", savedMessage);
    v.Field("mCoinFlight", mCoinFlight);
    v.Field("mDoubleBtn", mDoubleBtn);
}

int WinPanel::StarsOn() const {
    int lit = 0;
    for (auto& s : mStarImageList)
        if (s && s->Owner()->ActiveSelf()) ++lit;
    return lit;
}

void WinPanel::DumpState(nlohmann::json& out) const {
    out["starsOn"] = StarsOn();
    out["reports"] = mReports;
}

void WinPanel::OnCreate() {
    if (mNextBtn) mNextBtn->onClick.Subscribe(this, &WinPanel::OnNextClick);
    if (mRetryBtn) mRetryBtn->onClick.Subscribe(this, &WinPanel::OnRetryClick);
    if (mDoubleBtn) mDoubleBtn->onClick.Subscribe(this, &WinPanel::OnDoubleClick);
}

void WinPanel::OnDestroy() {
    if (mNextBtn) mNextBtn->onClick.Unsubscribe(this, &WinPanel::OnNextClick);
    if (mRetryBtn) mRetryBtn->onClick.Unsubscribe(this, &WinPanel::OnRetryClick);
    if (mDoubleBtn) mDoubleBtn->onClick.Unsubscribe(this, &WinPanel::OnDoubleClick);
}

bool WinPanel::IsShown() const {
    return Owner()->ActiveSelf();
}

void WinPanel::ShowSaved(int saved, int total) {
    eng::Text* message = mMessageText.Get();
    if (!message) return;
    if (saved <= 0) {
        if (!failMessage.empty()) message->SetText(LocalizedText(failMessage));
        return;
    }
    if (savedMessage.empty()) return;
    std::string text = LocalizedText(savedMessage);
    auto put = [&text](const std::string& key, int value) {
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at))
            text.replace(at, key.size(), std::to_string(value)), at += 1;
    };
    put("{0}", saved);
    put("{1}", total);
    message->SetText(text);
}

void WinPanel::Conclude(int score) {
    bool won = score >= 1;
    if (eng::Text* title = mTitleText.Get()) {
        if (!mTitleKept) mSceneTitle = title->GetText(), mTitleKept = true;
        title->SetText(won || failTitle.empty() ? mSceneTitle : LocalizedText(failTitle));
        if (eng::SceneObject* ribbon = title->Owner()->Parent(); ribbon && ribbon != Owner())
            ribbon->SetActive(true);
    }
    GameManager* gm = GameManager::Instance();
    if (won && gm) gm->PassLevelInPlay();
    if (mFelt) return;
    mFelt = true;
    // Behind the vibration switch: the facade plays no pulse while it is off.
    if (won)
        TolvaUtils::SuccessTaptic();
    else
        TolvaUtils::FailTaptic();
}

void WinPanel::LightStars(int score) {
    if (score > int(mStarImageList.size()))
        eng::Log::Warn("WinPanel on {}: score {} but only {} star images", Owner()->Path(), score,
                       mStarImageList.size());
    int n = std::min<int>(score, int(mStarImageList.size()));
    for (int i = 0; i < n; ++i) {
        eng::Image* star = mStarImageList[size_t(i)].Get();
        if (!star) continue;
        eng::SceneObject* go = star->Owner();
        if (go->ActiveSelf()) continue;  // stars only ever switch on
        go->SetActive(true);
        go->SetLocalScale(glm::vec3(0.01f));
        eng::Tween::LocalScale(go, glm::vec3(1), STAR_POP_SECONDS)
            .SetEase(eng::Ease::OutBack, 2.2f)
            .SetDelay(STAR_FIRST_DELAY + STAR_INTERVAL * float(i));
    }
}

void WinPanel::PopIn() {
    eng::SceneObject& go = *Owner();
    if (go.ActiveSelf()) return;  // already up: a second show does not replay the entrance
    go.SetActive(true);
    // The backdrop ("Dim") fades in while the rest springs up to size.
    if (auto* group = go.GetComponent<eng::CanvasGroup>()) {
        eng::Handle<eng::CanvasGroup> h(group);
        group->alpha = 0;
        eng::Tween::To([h] { return h ? h->alpha : 1.f; },
                       [h](float a) {
                           if (h) h->alpha = a;
                       },
                       1.f, 0.25f)
            .SetTarget(group);
    }
    for (size_t i = 0; i < go.ChildCount(); ++i) {
        eng::SceneObject* part = go.Child(i);
        if (part->Name() == "Dim") continue;
        part->SetLocalScale(glm::vec3(0.6f));
        eng::Tween::LocalScale(part, glm::vec3(1), 0.35f).SetEase(eng::Ease::OutBack);
    }
}

void WinPanel::OpenResult() {
    if (mResult == 0) mResult = GameManager::Instance()->BeginLevelResult();
}

float WinPanel::CoinsLandAfter(int stars) {
    int n = std::max(1, stars);
    return STAR_FIRST_DELAY + STAR_INTERVAL * float(n - 1) + STAR_POP_SECONDS + FLIGHT_SECONDS;
}

void WinPanel::PayStars() {
    OpenResult();
    int lit = StarsOn();
    if (GameManager::Instance()->PayLevelStars(mResult, lit, CoinsLandAfter(lit)) > 0)
        FlyCoins(CoinsLandAfter(lit) - FLIGHT_SECONDS);
    RefreshDoubleButton(true);
}

void WinPanel::FlyCoins(float delay) {
    if (!mCoinFlight) return;
    eng::Tween::Delay(delay, [self = eng::Handle<WinPanel>(this)] {
        if (!self || !self->mCoinFlight) return;
        std::vector<eng::SceneObject*> from;
        for (auto& star : self->mStarImageList)
            if (star && star->Owner()->ActiveInHierarchy()) from.push_back(star->Owner());
        self->mCoinFlight->Fly(from);
    });
}

void WinPanel::RefreshDoubleButton(bool ask) {
    eng::Button* button = mDoubleBtn.Get();
    if (!button) return;
    bool open = mResult != 0 && !mLeaving && GameManager::Instance()->CanDoubleLevelCoins(mResult);
    if (ask) mNextVideoPoll = VIDEO_POLL_SECONDS;
    bool show = open && (ask ? GameApplication::Instance()->IsIncentivizedAdAvailable()
                             : button->Owner()->ActiveSelf());
    if (button->Owner()->ActiveSelf() != show) button->Owner()->SetActive(show);
}

void WinPanel::OnUpdate() {
    if (!mDoubleBtn || mResult == 0) return;
    mNextVideoPoll -= eng::Time::UnscaledDeltaTime();
    RefreshDoubleButton(mNextVideoPoll <= 0);
}

void WinPanel::OnDoubleClick() {
    if (mLeaving || LoadingScene::Loading) return;
    eng::Handle<WinPanel> self(this);
    // The coins are paid by GameManager, which outlives this scene; the flight needs us.
    GameManager::Instance()->WatchVideoForDoubleCoins(
        mResult,
        [self](int) {
            if (self) self->FlyCoins(0);
        },
        FLIGHT_SECONDS);
    RefreshDoubleButton(false);
}

void WinPanel::ShowWithScore(int score) {
    // Up first: its counter shows the balance before these coins, then counts them in.
    PopIn();
    UpdateScore(score);
}

void WinPanel::Show() {
    OpenResult();
    // No heading before there is a score to head: its ribbon (the title's parent, when it
    // is not the panel) waits too.
    if (eng::Text* title = mTitleText.Get(); title && !mFelt) {
        if (!mTitleKept) mSceneTitle = title->GetText(), mTitleKept = true;
        title->SetText("");
        if (eng::SceneObject* ribbon = title->Owner()->Parent(); ribbon && ribbon != Owner())
            ribbon->SetActive(false);
    }
    PopIn();
}

void WinPanel::UpdateScore(int score) {
    LightStars(score);
    PayStars();
    ++mReports;
    // The level played, whatever the stored stage says by now.
    VX::VXAnalyticsCustom::LevelComplete(GameManager::Instance()->StageInPlay(), score);
    Conclude(score);
}

void WinPanel::OnNextClick() {
    // A second click while the level reloads must not advance the stage again.
    if (mLeaving || LoadingScene::Loading) return;
    mLeaving = true;
    RefreshDoubleButton(false);
    // After a win the stored stage has moved on already: never twice.
    GameManager::Instance()->PassLevelInPlay();
    std::string scene = eng::Engine::Current().Scenes().ActiveSceneName();
    // The level-end interstitial, when its pacing allows one; the next level loads once it
    // has closed (at once when none shows).
    GameManager::Instance()->ShowFinishInterstitialAd([self = eng::Handle<WinPanel>(this), scene] {
        if (!self) return;  // the scene went elsewhere while the ad was up
        eng::Log::Info("WinPanel: next level, reloading {}", scene);
        LoadingScene::GotoScene(scene, "LoadingScene");
    });
}

void WinPanel::OnRetryClick() {
    if (mLeaving || LoadingScene::Loading) return;
    mLeaving = true;
    // After a win the stored stage names the next level: replay the one just won.
    if (GameManager* gm = GameManager::Instance(); gm && gm->LevelPassed()) gm->ReplayLevelInPlay();
    LoadingScene::GotoScene(eng::Engine::Current().Scenes().ActiveSceneName(), "LoadingScene");
}

}  // namespace crumble
