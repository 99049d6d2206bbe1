#pragma once
// The developer scene "GameScene" (the target of the progress singleton's F5 key): one
// button per level mode, each moving to that level scene through the loading scene.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

namespace crumble {

class DevSceneMenu : public eng::Component {
    ENG_COMPONENT(DevSceneMenu)
public:
    eng::Ref<eng::Button> stoneButton;
    eng::Ref<eng::Button> crashButton;
    void Reflect(eng::FieldVisitor& v) override;

    void OnStoneClick();
    void OnCrashClick();

protected:
    void OnStart() override;
};

}  // namespace crumble
