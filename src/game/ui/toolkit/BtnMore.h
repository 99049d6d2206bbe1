#pragma once
// The home screen's more-games button: gone unless the platform has a more-games page;
// a tap (at most one per half second) opens that page.

#include "engine/core/Component.h"

namespace crumble {

class BtnMore : public eng::Component {
    ENG_COMPONENT(BtnMore)
public:
    void OnBtnClick();

protected:
    void OnStart() override;
    void OnDestroy() override;
};

}  // namespace crumble
