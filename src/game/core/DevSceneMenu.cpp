/*
 * Wires two buttons to level scenes: the stone button opens GameScene2 and the crash button
 * GameScene1, both by way of LoadingScene.
 */
#include "game/core/DevSceneMenu.h"
#include "engine/core/Reflect.h"

#include "engine/core/ComponentRegistry.h"
#include "game/core/LoadingScene.h"

namespace crumble {

ENG_REGISTER_COMPONENT(DevSceneMenu);

void DevSceneMenu::Reflect(eng::FieldVisitor& v) {
    v.Field("stoneButton", stoneButton);
    v.Field("crashButton", crashButton);
}

// An unassigned button is skipped, so a scene that has just one of them still works.
void DevSceneMenu::OnStart() {
    if (auto* b = stoneButton.Get()) b->onClick.Subscribe(this, &DevSceneMenu::OnStoneClick);
    if (auto* b = crashButton.Get()) b->onClick.Subscribe(this, &DevSceneMenu::OnCrashClick);
}

void DevSceneMenu::OnStoneClick() {
    LoadingScene::GotoScene("GameScene2", "LoadingScene");
}

void DevSceneMenu::OnCrashClick() {
    LoadingScene::GotoScene("GameScene1", "LoadingScene");
}

}  // namespace crumble
