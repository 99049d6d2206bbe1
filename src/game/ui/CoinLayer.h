#pragma once
// The coin counter: a label that shows the player's balance and follows every change the
// progress manager announces, counting up over one second when coins arrive with the smooth
// flag (a drop, or a change without it, shows at once).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace crumble {

class CoinLayer : public eng::Component {
    ENG_COMPONENT(CoinLayer)
public:
    static constexpr const char* SMOOTH_TAG = "smoothAdd";
    static constexpr float SMOOTH_SECONDS = 1.0f;

    eng::Ref<eng::Text> mCoinNumText;
    // The number the label shows now.
    int curTextNum = 0;

    // Handler of GameManager::OnCoinChange.
    void OnCoinChange(bool isSmooth);
    // Shows `coin` (with group separators).
    void SetCoinText(int coin);

    void Reflect(eng::FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace crumble
