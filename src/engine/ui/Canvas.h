#pragma once
// Canvas: the root of a screen-space UI drawn over the 3D view. Its space is scaled from a
// portrait reference resolution so that layouts made for 1080 x 1920 fit any screen: the
// scale blends (in log space) between matching the width and matching the height. Canvases
// draw in ascending sort order; the highest one is on top and is hit first.
//
// With "screenMatchMode" Expand the whole reference rectangle fits on the screen (the canvas
// grows along the longer side instead: a layout made for portrait keeps every element on a
// square or landscape screen); Shrink is the opposite (the reference covers the screen).
//
// Fields: "referenceResolution" (2-vector), "screenMatchMode" (MatchWidthOrHeight, Expand,
// Shrink), "matchWidthOrHeight" (0 = width, 1 = height; the first mode only), "sortOrder".
//
// CanvasGroup multiplies the alpha of everything below it and can make it non-interactable
// or transparent to the pointer. Fields: "alpha", "interactable", "blocksRaycasts",
// "ignoreParentGroups".

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/UiRect.h"

namespace eng {

enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

class Canvas : public Component {
    ENG_COMPONENT(Canvas)
public:
    glm::vec2 referenceResolution{1080, 1920};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.5f;
    int sortOrder = 0;

    // Screen pixels per canvas unit.
    float ScaleFactor() const;
    // The canvas in canvas units (the screen's size divided by the scale factor).
    glm::vec2 Size() const;
    // Screen pixels (origin top-left, as the pointer) <-> canvas space (origin at the screen
    // centre, y up). This is the canvas's camera: an orthographic view of the screen.
    glm::vec2 ScreenToCanvas(glm::vec2 screen) const;
    glm::vec2 CanvasToScreen(glm::vec2 canvas) const;
    // The safe area of the screen (Screen::SafeArea) in canvas space.
    ScreenRect SafeArea() const;
    // The outermost canvas above (or this one).
    Canvas* RootCanvas();
    UiRect* Rect() const;

    void Reflect(FieldVisitor& v) override;

protected:
    void OnCreate() override;
};

class CanvasGroup : public Component {
    ENG_COMPONENT(CanvasGroup)
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Combined effect of the groups on `obj` and its ancestors.
    static float EffectiveAlpha(const SceneObject* obj);
    static bool EffectiveInteractable(const SceneObject* obj);
    static bool EffectiveBlocksRaycasts(const SceneObject* obj);

    void Reflect(FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;
};

}  // namespace eng
