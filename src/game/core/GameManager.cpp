/*
 * Keeps the player's coins and stage, pays out level results and decides when ads run. Coins and
 * stage are cached in members, read from Prefs on first need and written back on each change,
 * while OnCoinChange tells the display. A level passes through SetLevelInPlay, then
 * PassLevelInPlay or ReplayLevelInPlay, and TakeLevelToOpen picks what opens next. Its payout
 * starts with BeginLevelResult, whose number the later payout calls must present.
 */
#include "game/core/GameManager.h"

#include <limits>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/RemoteSettings.h"
#include "game/config/GoldTemplate.h"
#include "game/config/StringTemplate.h"
#include "game/core/GameApplication.h"
#include "game/core/LoadingScene.h"
#include "game/core/TolvaUtils.h"

namespace crumble {

ENG_REGISTER_COMPONENT(GameManager);
ENG_REGISTER_RESET("Singleton<GameManager>", &Singleton<GameManager>::ResetStatics);

// Writes a number with a comma between groups of three digits. The magnitude is taken in unsigned
// arithmetic because the lowest long long has no positive counterpart.
std::string FormatN0(long long value) {
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    // Length of the short first group, 0 when the digits divide evenly. For 1234567 it is 1, so
    // commas go before indexes 1 and 4, giving 1,234,567; for 123456 it is 0 and the `i > 0` test
    // prevents a leading comma.
    int lead = int(digits.size() % 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (int(i) - lead) % 3 == 0) out += ',';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

int GameManager::GetCurrentCoin() {
    // -1 marks a balance not read yet, so Prefs is consulted on first use and the cache serves
    // afterwards.
    if (currentCoin == -1) currentCoin = eng::Prefs::GetInt(COIN_STR, 0);
    return currentCoin;
}

std::string GameManager::GetShowCurrentCoin() {
    return GetShowCoin(GetCurrentCoin());
}

std::string GameManager::GetShowCoin(int coin) {
    return FormatN0(coin);
}

namespace {
// A balance that would leave the int range stops at its edge instead of wrapping round.
int SaturatingAdd(int a, long long b) {
    long long sum = a + b;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

float Now() {
    return static_cast<float>(eng::Time::RealtimeSinceStartup());
}

std::string Reachability() {
    return std::string(eng::ReachabilityName(eng::Reachability::Current()));
}
}  // namespace

void GameManager::AddCoin(int addCoin, bool isSmooth) {
    int current = GetCurrentCoin();
    currentCoin = SaturatingAdd(current, addCoin);
    eng::Prefs::SetInt(COIN_STR, currentCoin);
    if (OnCoinChange) OnCoinChange(isSmooth);
}

// The balance itself changes only when the delay ends, unlike AddCoinShowLater, which credits at
// once and delays just the display.
void GameManager::AddCoinDelaySmooth(int addCoin, float delayTime) {
    TolvaUtils::DelayAction(
        [self = eng::Handle<GameManager>(this), addCoin] {
            if (self) self->AddCoin(addCoin, true);
        },
        delayTime);
}

void GameManager::RefreshCoin(bool isSmooth) {
    if (OnCoinChange) OnCoinChange(isSmooth);
}

bool GameManager::UseCoin(int useCoin) {
    int current = GetCurrentCoin();
    if (current < useCoin) return false;
    // Widened before negating, since the lowest int cannot be negated as an int.
    currentCoin = SaturatingAdd(current, -static_cast<long long>(useCoin));
    eng::Prefs::SetInt(COIN_STR, currentCoin);
    if (OnCoinChange) OnCoinChange(false);
    return true;
}

int GameManager::GetCurrentStageLevel() {
    if (currentStageLevel != -1) return currentStageLevel;
    currentStageLevel = 1;
    if (!eng::Prefs::HasKey(LEVEL_STR)) return currentStageLevel;
    // A stage below 1 (or a stored value that is no integer) names no level: the player
    // would be stuck on it, so play starts over at stage 1.
    constexpr int NOT_AN_INT = std::numeric_limits<int>::min();
    int stored = eng::Prefs::GetInt(LEVEL_STR, NOT_AN_INT);
    if (stored >= 1)
        currentStageLevel = stored;
    else if (stored == NOT_AN_INT)
        eng::Log::Warn("GameManager: stored {} is not a number; playing stage 1", LEVEL_STR);
    else
        eng::Log::Warn("GameManager: stored {} is {}; playing stage 1", LEVEL_STR, stored);
    return currentStageLevel;
}

void GameManager::AddStageLevel() {
    currentStageLevel = SaturatingAdd(GetCurrentStageLevel(), 1);
    eng::Prefs::SetInt(LEVEL_STR, currentStageLevel);
}

// A requested replay returns the same stage with the same layout; otherwise the stored stage is
// returned with layout 0. Nothing is changed, so it can be called repeatedly.
GameManager::LevelToOpen GameManager::PeekLevelToOpen() {
    if (mReplay && mStageInPlay > 0) return {mStageInPlay, mLayoutInPlay};
    return {GetCurrentStageLevel(), 0};
}

GameManager::LevelToOpen GameManager::TakeLevelToOpen() {
    LevelToOpen open = PeekLevelToOpen();
    // The replay request is used up here, so the next call goes back to the stored stage unless
    // ReplayLevelInPlay is called again.
    mReplay = false;
    return open;
}

void GameManager::SetLevelInPlay(int stage, int layout) {
    mStageInPlay = stage;
    mLayoutInPlay = layout;
    // Each opened level, a replay included, may be passed once.
    mPassed = false;
}

int GameManager::StageInPlay() {
    return mStageInPlay > 0 ? mStageInPlay : GetCurrentStageLevel();
}

// Moves the stored stage on at most once per SetLevelInPlay. With stage 7 in play and 7 stored, 8
// is stored; replaying 7 afterwards gives next = 8, which is not above the stored 8, so nothing
// changes.
void GameManager::PassLevelInPlay() {
    if (mPassed) return;
    mPassed = true;
    // A replayed level (or one below the stored stage) leaves the stored stage where it is:
    // it already names a later level than this one.
    int next = SaturatingAdd(StageInPlay(), 1);
    if (next <= GetCurrentStageLevel()) return;
    currentStageLevel = next;
    eng::Prefs::SetInt(LEVEL_STR, currentStageLevel);
}

void GameManager::ReplayLevelInPlay() {
    mReplay = mStageInPlay > 0;
}

void GameManager::ShowFinishInterstitialAd() {
    ShowFinishInterstitialAd(nullptr);
}

// Shows the ad between levels unless a reward video or an earlier finish ad was too recent.
// `whenClosed` carries the flow onward, so the early exits run it immediately.
void GameManager::ShowFinishInterstitialAd(std::function<void()> whenClosed) {
    auto atOnce = [&whenClosed] {
        if (whenClosed) whenClosed();
    };
    float now = Now();
    if (now - LastRewardVideoEndTime < InterstitialAdCoolDownTime) return atOnce();
    float interval =
        float(eng::RemoteSettings::GetInt(FINISH_INTERVAL_KEY, FINISH_INTERVAL_DEFAULT));
    if (now - FinishInterstitialAdIntervalTime < interval) return atOnce();
    GameApplication* app = GameApplication::Instance();
    if (app->IsInterstitialAdAvailable()) {
        // Only an available ad restarts the interval; after a failed attempt the next finished
        // level may try again straight away.
        FinishInterstitialAdIntervalTime = Now();
        app->EngineAnalyticsCustom("AdImpression");
        app->EngineAnalyticsCustom("interstitial",
                                   VX::AnalyticsMap().Add("type", "finish").Add("action", "start"));
        if (whenClosed)
            app->ShowInterstitialAd(std::move(whenClosed));
        else
            app->ShowInterstitialAd([] {});
    } else {
        app->EngineAnalyticsCustom("interstitialFail", "network", Reachability());
        // The facade asks once more; with none it runs the continuation at once.
        if (whenClosed)
            app->ShowInterstitialAd(std::move(whenClosed));
        else
            app->ShowInterstitialAd();
    }
}

// Ends in `grant` when the reward is earned and in `noReward` when the video is cancelled or none
// can be shown. Without a ready video, the remote debug switch can still grant the reward, except
// when the language is "chinese".
void GameManager::WatchVideo(std::function<void()> callback, const std::string& videoType,
                             const VX::AnalyticsMap* successParam, const std::string&,
                             std::function<void()> noReward) {
    GameApplication* app = GameApplication::Instance();
    // The success event is built when the reward comes, from a copy: the caller's map may
    // be gone by the time a video ends.
    std::optional<VX::AnalyticsMap> extra;
    if (successParam) extra = *successParam;
    auto grant = [self = eng::Handle<GameManager>(this), callback, videoType, extra] {
        // The callbacks can outlive this manager; once it is gone, neither the bookkeeping nor
        // `callback` runs.
        if (!self) return;
        self->RewardVideoFinish();
        VX::AnalyticsMap params;
        params.Add("type", videoType).Add("action", "ok");
        if (extra)
            for (auto& [key, value] : extra->Entries()) {
                // Replacing these would report the wrong video; the caller's entry goes.
                if (key == "type" || key == "action") {
                    eng::Log::Warn(
                        "WatchVideo: success parameter '{}' clashes with the "
                        "event's own and is left out",
                        key);
                    continue;
                }
                params.Add(key, value);
            }
        GameApplication::Instance()->EngineAnalyticsCustom("rewardedVideo", params);
        if (callback) callback();
    };

    if (app->IsIncentivizedAdAvailable()) {
        app->ShowIncentivizedAd([grant, noReward](bool isFinish) {
            if (!isFinish) {
                GameApplication::Instance()->EngineAnalyticsCustom(
                    "rewardedVideo",
                    VX::AnalyticsMap().Add("action", "fail").Add("reason", "cancel"));
                if (noReward) noReward();
                return;
            }
            grant();
        });
        return;
    }
    bool debugGrant = eng::RemoteSettings::GetBool(DEBUG_VIDEO_KEY, false);
    if (!debugGrant || TolvaUtils::GetLanguage() == "chinese") {
        // Repeated failures of one video type in a row are reported once; a failure of another
        // type is reported again.
        if (videoType != lastFailVideoType) {
            lastFailVideoType = videoType;
            app->EngineAnalyticsCustom("rewardedVideo", VX::AnalyticsMap()
                                                            .Add("action", "fail")
                                                            .Add("reason", "notready")
                                                            .Add("network", Reachability()));
        }
        // The key itself is the fallback tip, so a missing row still shows something.
        std::string tip = NO_AD_TIP_KEY;
        if (auto row = StringTemplate::Tem(NO_AD_TIP_KEY)) tip = row->text;
        if (showTip)
            showTip(tip);
        else
            eng::Log::Warn("GameManager: no tip panel to show '{}'", tip);
        if (noReward) noReward();
        return;
    }
    grant();
}

void GameManager::RewardVideoFinish() {
    GameApplication* app = GameApplication::Instance();
    app->EngineAnalyticsCustom("rewardedVideoFinish");
    // Starts the cool-down that ShowFinishInterstitialAd checks, so no finish ad follows closely
    // on a reward video.
    LastRewardVideoEndTime = Now();
    app->EngineAnalyticsCustom("AdImpression");
}

int GameManager::CoinsForStars(int stars) {
    if (stars <= 0) return 0;
    // Tem joins its arguments with ":", so 2 stars look up the row whose key ends in ":2".
    auto row = GoldTemplate::Tem(STAR_COINS_KEY, stars);
    if (!row) {
        eng::Log::Warn("GameManager: GoldTemplate has no row '{}:{}'; the result pays no coins",
                       STAR_COINS_KEY, stars);
        return 0;
    }
    if (row->price < 0) {
        eng::Log::Warn("GameManager: GoldTemplate row '{}:{}' pays {}; the result pays no coins",
                       STAR_COINS_KEY, stars, row->price);
        return 0;
    }
    return row->price;
}

// The coins are saved immediately, so leaving during the delay loses only the animated refresh,
// not the payment.
void GameManager::AddCoinShowLater(int addCoin, float showAfter) {
    currentCoin = SaturatingAdd(GetCurrentCoin(), addCoin);
    eng::Prefs::SetInt(COIN_STR, currentCoin);
    TolvaUtils::DelayAction(
        [self = eng::Handle<GameManager>(this)] {
            if (self) self->RefreshCoin(true);
        },
        showAfter);
}

// Opens a new payout and returns its number. Numbers from earlier results stop matching, so a late
// PayLevelStars call with an old one pays nothing.
int GameManager::BeginLevelResult() {
    mLevelCoins = 0;
    mLevelDoubled = false;
    return ++mLevelResult;
}

// Pays only the difference to what this result has already paid. If 1 star were worth 10 and 3
// stars 30, calling with 1 and then 3 would pay 10 and then 20; a later call with 2 would pay 0.
int GameManager::PayLevelStars(int result, int stars, float showAfter) {
    if (result != mLevelResult) return 0;
    int add = CoinsForStars(stars) - mLevelCoins;
    if (add <= 0) return 0;
    mLevelCoins += add;
    AddCoinShowLater(add, showAfter);
    return add;
}

int GameManager::LevelCoinsPaid(int result) const {
    return result == mLevelResult ? mLevelCoins : 0;
}

// mDoubleVideoShowing is not tied to a result: a video still running from an earlier one blocks
// the new offer until it ends.
bool GameManager::CanDoubleLevelCoins(int result) const {
    return result == mLevelResult && mLevelCoins > 0 && !mLevelDoubled && !mDoubleVideoShowing;
}

// Returns true once the request is made, not once it is paid; `onPaid` reports the payment. The
// amount is fixed now, so stars paid while the video runs do not raise it.
bool GameManager::WatchVideoForDoubleCoins(int result, std::function<void(int)> onPaid,
                                           float showAfter) {
    if (!CanDoubleLevelCoins(result)) return false;
    int coins = mLevelCoins;
    // Must be set before WatchVideo, which can call either callback before it returns; set
    // afterwards, the flag would stay on and block further offers.
    mDoubleVideoShowing = true;
    eng::Handle<GameManager> self(this);
    VX::AnalyticsMap extra;
    extra.Add("level", StageInPlay()).Add("coin", coins);
    // Passing the address of the local `extra` works because WatchVideo copies the map before it
    // returns.
    WatchVideo(
        [self, result, coins, onPaid, showAfter] {
            if (!self) return;
            self->mDoubleVideoShowing = false;
            // The result's own offer closes; a video that outlived its result still pays,
            // and can only have been asked for once.
            if (result == self->mLevelResult) {
                if (self->mLevelDoubled) return;
                self->mLevelDoubled = true;
            }
            self->AddCoinShowLater(coins, showAfter);
            if (onPaid) onPaid(coins);
        },
        DOUBLE_VIDEO_TYPE, &extra, std::to_string(coins),
        [self] {
            if (self) self->mDoubleVideoShowing = false;
        });
    return true;
}

void GameManager::OnUpdate() {
    if (eng::Input::KeyDown(eng::Key::Escape)) GameApplication::Instance()->QuitApp();
}

void GameManager::OnLateUpdate() {
    // After every update: a level scene's own F5 (a reload of the level) has started its
    // transition by now and wins; this one applies where no level answered.
    if (eng::Input::KeyDown(eng::Key::F5) && !LoadingScene::Loading)
        LoadingScene::GotoScene("GameScene", "LoadingScene2");
}

// Writes the cached members as they are, without loading from Prefs, so a coin or stage value of
// -1 means it has not been read yet.
void GameManager::DumpState(nlohmann::json& out) const {
    out["currentCoin"] = currentCoin;
    out["currentStageLevel"] = currentStageLevel;
    out["FinishInterstitialAdIntervalTime"] = FinishInterstitialAdIntervalTime;
    out["LastRewardVideoEndTime"] = LastRewardVideoEndTime;
    out["lastFailVideoType"] = lastFailVideoType;
    out["levelResult"] = mLevelResult;
    out["levelCoins"] = mLevelCoins;
    out["levelDoubled"] = mLevelDoubled;
    out["stageInPlay"] = mStageInPlay;
    out["layoutInPlay"] = mLayoutInPlay;
    out["levelPassed"] = mPassed;
    out["replay"] = mReplay;
}

}  // namespace crumble
