#pragma once
// Tween helpers for UI elements; each tween targets the component it animates (kill with
// Tween::Kill(component) or by an id set on the handle).

#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiRect.h"

namespace eng::UiTween {

TweenHandle Color(Graphic* g, const glm::vec4& to, float duration);
TweenHandle Fade(Graphic* g, float alpha, float duration);
TweenHandle FillAmount(Image* img, float to, float duration);
TweenHandle Alpha(CanvasGroup* group, float to, float duration);
TweenHandle AnchorPos(UiRect* rt, const glm::vec2& to, float duration);
TweenHandle AnchorPosY(UiRect* rt, float y, float duration);

}  // namespace eng::UiTween
