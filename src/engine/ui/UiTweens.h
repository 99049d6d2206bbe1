#pragma once
// Tween helpers for UI elements; each tween targets the component it animates (kill with
// Tween::Kill(component) or by an id set on the handle).

#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace eng::UiTween {

TweenHandle Color(Graphic* g, const glm::vec4& to, float duration);
TweenHandle Fade(Graphic* g, float alpha, float duration);
TweenHandle FillAmount(Image* img, float to, float duration);
TweenHandle Alpha(CanvasGroup* group, float to, float duration);
TweenHandle AnchorPos(RectTransform* rt, const glm::vec2& to, float duration);
TweenHandle AnchorPosY(RectTransform* rt, float y, float duration);

}  // namespace eng::UiTween
