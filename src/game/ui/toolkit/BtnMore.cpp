/*
 * Subscribes its tap handler to the engine Button beside it, or destroys the whole object when the
 * app reports no more-games page. OnDestroy drops the subscription again.
 */
#include "game/ui/toolkit/BtnMore.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "game/core/GameApplication.h"
#include "game/core/TolvaUtils.h"

namespace crumble {

ENG_REGISTER_COMPONENT(BtnMore);

void BtnMore::OnStart() {
    if (!GameApplication::Instance()->IsNeedShowMoreGame()) {
        eng::Destroy(Owner());
        return;
    }
    if (auto* b = Owner()->GetComponent<eng::Button>())
        b->onClick.Subscribe(this, &BtnMore::OnBtnClick);
}

void BtnMore::OnDestroy() {
    if (auto* b = Owner()->GetComponent<eng::Button>())
        b->onClick.Unsubscribe(this, &BtnMore::OnBtnClick);
}

void BtnMore::OnBtnClick() {
    // A tap that CanClick turns down under the "Moregame" key is dropped, not queued.
    if (TolvaUtils::CanClick("Moregame", 0.5f)) GameApplication::Instance()->MoreGameClick();
}

}  // namespace crumble
