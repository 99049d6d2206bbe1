#pragma once
// The player's progress between runs: the stage number (which level comes next) and the
// coin balance, both in the preference store and cached after the first read. Coin changes
// are announced through OnCoinChange. Every frame it also watches the back key (quits the
// app) and the development key F5.

#include <string>

#include "game/core/EventDelegates.h"
#include "game/core/Singleton.h"

namespace crumble {

class GameManager : public Singleton<GameManager> {
    ENG_COMPONENT(GameManager)
public:
    static constexpr const char* COIN_STR = "coin";
    static constexpr const char* COIN_SHOW_FORMAT_STR = "{0:N0}";
    static constexpr const char* LEVEL_STR = "StageLevel";

    // The balance, read lazily.
    int GetCurrentCoin();
    // The balance with group separators ("12,345").
    std::string GetShowCurrentCoin();
    static std::string GetShowCoin(int coin);
    // Adds (or, negative, removes) coins, stores them and raises OnCoinChange(isSmooth).
    void AddCoin(int addCoin, bool isSmooth);
    // AddCoin(addCoin, true) after delayTime seconds.
    void AddCoinDelaySmooth(int addCoin, float delayTime);
    // Raises OnCoinChange(isSmooth) only.
    void RefreshCoin(bool isSmooth);
    // Spends when the balance suffices (raising OnCoinChange(false)); false otherwise.
    bool UseCoin(int useCoin);
    // The stage number, read lazily (1 on a first run).
    int GetCurrentStageLevel();
    // Stage number plus one, stored.
    void AddStageLevel();

    int currentCoin = -1;
    ED_Void_B OnCoinChange;
    int currentStageLevel = -1;

    void DumpState(nlohmann::json& out) const override;

protected:
    void OnUpdate() override;
};

// "{0:N0}": whole number with "," between groups of three digits.
std::string FormatN0(long long value);

}  // namespace crumble
