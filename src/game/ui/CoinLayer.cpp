/*
 * Keeps a label in step with the game manager's coin balance. OnCreate shows the current balance
 * and subscribes to OnCoinChange; each event then reads the balance afresh and sets the label at
 * once or counts up to it. Both routes go through SetCoinText, which records the shown number in
 * curTextNum, so the next change starts from what is on screen.
 */
#include "game/ui/CoinLayer.h"
#include "engine/core/Reflect.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/tween/Tween.h"
#include "game/core/GameManager.h"

namespace crumble {

ENG_REGISTER_COMPONENT(CoinLayer);

void CoinLayer::Reflect(eng::FieldVisitor& v) {
    v.Field("mCoinNumText", mCoinNumText);
}

void CoinLayer::DumpState(nlohmann::json& out) const {
    out["curTextNum"] = curTextNum;
}

void CoinLayer::OnCreate() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    SetCoinText(gm->GetCurrentCoin());
    gm->OnCoinChange.Subscribe(this, &CoinLayer::OnCoinChange);
}

void CoinLayer::OnDestroy() {
    if (GameManager::applicationIsQuitting) return;
    if (GameManager* gm = GameManager::Instance())
        gm->OnCoinChange.Unsubscribe(this, &CoinLayer::OnCoinChange);
}

void CoinLayer::OnCoinChange(bool isSmooth) {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    int before = curTextNum;
    int coin = gm->GetCurrentCoin();
    // Any change ends a count-up still running: left alone it would carry the label past
    // the balance shown here.
    eng::Tween::Kill(SMOOTH_TAG);
    if (coin < before || !isSmooth) {
        SetCoinText(coin);
        return;
    }
    eng::Handle<CoinLayer> self(this);
    // With 120 shown and a balance of 220, v runs from 120 to 220. A smooth event arriving at 170
    // starts its own count at 170.
    eng::Tween::Value<int>(before, coin, SMOOTH_SECONDS,
                           [self](int v) {
                               if (self) self->SetCoinText(v);
                           })
        .SetId(SMOOTH_TAG)
        .SetTarget(this);
}

void CoinLayer::SetCoinText(int coin) {
    curTextNum = coin;
    if (auto* label = mCoinNumText.Get()) label->SetText(GameManager::GetShowCoin(coin));
}

}  // namespace crumble
