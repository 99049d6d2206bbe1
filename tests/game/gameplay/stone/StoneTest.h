#pragma once
// A player's hands on the stone level: the real scenes from "Application", the real camera
// and ray casts, pointer events at screen points.

#include <gtest/gtest.h>

#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/bot/AutoPlayer.h"
#include "game/core/GameTest.h"
#include "game/gameplay/stone/StoneCheck.h"
#include "game/gameplay/stone/StoneLevelProperty.h"
#include "game/gameplay/stone/StoneScene.h"
#include "game/ui/HomePanel.h"

namespace stonetest {

struct StoneWorld {
    gametest::GameWorld world;

    StoneWorld() { eng::Screen::SetSize(540, 960); }
    ~StoneWorld() { eng::Input::Reset(); }

    // Starts the app at `stage` and waits until the level scene shows its home panel.
    void Boot(int stage = 1) {
        if (stage != 1) eng::Prefs::SetInt("StageLevel", stage);
        world.engine->Scenes().LoadSceneNow("Application");
        world.Run(2);
    }
    crumble::StoneScene* Scene() const {
        return world.engine->FindComponentOfType<crumble::StoneScene>();
    }
    eng::SceneObject* BreakLayer() const { return Scene()->levelProperty->mBreakLayerGo.Get(); }
    // Pieces still standing (effects that share the layer are not pieces).
    std::vector<eng::SceneObject*> Pieces() const {
        std::vector<eng::SceneObject*> out;
        eng::SceneObject* layer = BreakLayer();
        for (size_t i = 0; i < layer->ChildCount(); ++i) {
            eng::SceneObject* c = layer->Child(i);
            if (c->ActiveInHierarchy() && c->GetComponent<eng::MeshRenderer>()) out.push_back(c);
        }
        return out;
    }

    void Frame() { world.Frame(); }
    void Seconds(double s) { world.Run(s); }
    void Down(glm::vec2 p) { eng::Input::QueuePointerDown(p), Frame(); }
    void MoveTo(glm::vec2 p) { eng::Input::QueuePointerMove(p), Frame(); }
    void Up(glm::vec2 p) { eng::Input::QueuePointerUp(p), Frame(); }
    void Tap(glm::vec2 p) { Down(p), Up(p); }
    void TapUi(eng::SceneObject* element) {
        auto at = crumble::AutoPlayer::UiCenter(element);
        ASSERT_TRUE(at) << element->Path() << " is not on screen";
        Tap(*at);
    }

    // A screen point where a press breaks `piece` (it is in front, the ray meets it first).
    std::optional<glm::vec2> PointOn(eng::SceneObject* piece) const {
        auto* check = Scene()->Owner()->GetComponent<crumble::StoneCheck>();
        eng::Camera* cam = eng::Camera::Main();
        glm::vec3 s = cam->WorldToScreenPoint(
            piece->GetComponent<eng::MeshRenderer>()->WorldBounds().Center());
        glm::vec2 at(s.x, s.y);
        if (s.z <= 0 || eng::UiSystem::Current()->Raycast(at)) return std::nullopt;
        if (check->Pick(at) != piece) return std::nullopt;
        return at;
    }
    // Some piece that a tap can reach now, with its point; waits while the camera circles.
    std::pair<eng::SceneObject*, glm::vec2> ReachablePiece() {
        for (int tries = 0; tries < 600; ++tries) {
            for (auto* p : Pieces())
                if (auto at = PointOn(p)) return {p, *at};
            Frame();
        }
        ADD_FAILURE() << "no piece in reach";
        return {nullptr, {}};
    }
    // Taps one reachable piece; returns where.
    glm::vec2 BreakOne() {
        auto [piece, at] = ReachablePiece();
        Tap(at);
        return at;
    }
    // Boots at `stage`, starts the level and breaks pieces until it is won; the win panel is
    // up when this returns.
    void PlayToWin(int stage) {
        Boot(stage);
        TapUi(Scene()->homePanel->mHomeButton->Owner());
        Seconds(0.5);
        while (!Scene()->Won()) BreakOne();
        Seconds(1);
    }
};

}  // namespace stonetest
