#include "game/core/GameManager.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/input/Input.h"
#include "engine/platform/Prefs.h"
#include "game/core/GameApplication.h"
#include "game/core/LoadingScene.h"
#include "game/core/TolvaUtils.h"

namespace crumble {

ENG_REGISTER_COMPONENT(GameManager);

std::string FormatN0(long long value) {
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    int lead = int(digits.size() % 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (int(i) - lead) % 3 == 0) out += ',';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

int GameManager::GetCurrentCoin() {
    if (currentCoin == -1) currentCoin = eng::Prefs::GetInt(COIN_STR, 0);
    return currentCoin;
}

std::string GameManager::GetShowCurrentCoin() {
    return GetShowCoin(GetCurrentCoin());
}

std::string GameManager::GetShowCoin(int coin) {
    return FormatN0(coin);
}

void GameManager::AddCoin(int addCoin, bool isSmooth) {
    int current = GetCurrentCoin();
    currentCoin = current + addCoin;
    eng::Prefs::SetInt(COIN_STR, currentCoin);
    if (OnCoinChange) OnCoinChange(isSmooth);
}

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
    currentCoin = current - useCoin;
    eng::Prefs::SetInt(COIN_STR, currentCoin);
    if (OnCoinChange) OnCoinChange(false);
    return true;
}

int GameManager::GetCurrentStageLevel() {
    if (currentStageLevel == -1) currentStageLevel = eng::Prefs::GetInt(LEVEL_STR, 1);
    return currentStageLevel;
}

void GameManager::AddStageLevel() {
    currentStageLevel = GetCurrentStageLevel() + 1;
    eng::Prefs::SetInt(LEVEL_STR, currentStageLevel);
}

void GameManager::OnUpdate() {
    if (eng::Input::KeyDown(eng::Key::F5)) LoadingScene::GotoScene("GameScene", "LoadingScene2");
    if (eng::Input::KeyDown(eng::Key::Escape)) GameApplication::Instance()->QuitApp();
}

void GameManager::DumpState(nlohmann::json& out) const {
    out["currentCoin"] = currentCoin;
    out["currentStageLevel"] = currentStageLevel;
}

}  // namespace crumble
