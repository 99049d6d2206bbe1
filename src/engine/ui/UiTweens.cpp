/*
 * Builds tweens for the colour, fill, opacity and position of UI components. Each one reads and
 * writes through a handle, so if the component goes away in mid-tween the getter falls back to a
 * default and the setter does nothing. The component is also set as the tween's target. A null
 * component gives an empty handle.
 */
#include "engine/ui/UiTweens.h"

namespace eng::UiTween {

TweenHandle Color(Graphic* g, const glm::vec4& to, float duration) {
    if (!g) return {};
    Handle<Graphic> h(g);
    return Tween::To<glm::vec4>([h] { return h ? h->color : glm::vec4(1); },
                                [h](glm::vec4 c) {
                                    if (h) h->color = c;
                                },
                                to, duration)
        .SetTarget(g);
}

// Writes only the alpha channel, so red, green and blue stay free for other code; a Color tween on
// the same graphic writes alpha too and would compete.
TweenHandle Fade(Graphic* g, float alpha, float duration) {
    if (!g) return {};
    Handle<Graphic> h(g);
    return Tween::To<float>([h] { return h ? h->color.a : 0.0f; },
                            [h](float a) {
                                if (h) h->color.a = a;
                            },
                            alpha, duration)
        .SetTarget(g);
}

TweenHandle FillAmount(Image* img, float to, float duration) {
    if (!img) return {};
    Handle<Image> h(img);
    return Tween::To<float>([h] { return h ? h->FillAmount() : 0.0f; },
                            [h](float v) {
                                if (h) h->SetFillAmount(v);
                            },
                            to, duration)
        .SetTarget(img);
}

// Changes the group's own alpha and leaves the colours of its graphics as they are.
TweenHandle Alpha(CanvasGroup* group, float to, float duration) {
    if (!group) return {};
    Handle<CanvasGroup> h(group);
    return Tween::To<float>([h] { return h ? h->alpha : 0.0f; },
                            [h](float a) {
                                if (h) h->alpha = a;
                            },
                            to, duration)
        .SetTarget(group);
}

TweenHandle AnchorPos(UiRect* rt, const glm::vec2& to, float duration) {
    if (!rt) return {};
    Handle<UiRect> h(rt);
    // Reading through the accessor syncs first, so a direct move of the object is included in the
    // value.
    return Tween::To<glm::vec2>([h] { return h ? h->AnchoredPosition() : glm::vec2(0); },
                                [h](glm::vec2 p) {
                                    if (h) h->SetAnchoredPosition(p);
                                },
                                to, duration)
        .SetTarget(rt);
}

TweenHandle AnchorPosY(UiRect* rt, float y, float duration) {
    if (!rt) return {};
    Handle<UiRect> h(rt);
    return Tween::To<float>([h] { return h ? h->AnchoredPosition().y : 0.0f; },
                            [h](float v) {
                                if (!h) return;
                                // Reads x afresh at each step, so something else can move the
                                // element sideways at the same time.
                                glm::vec2 p = h->AnchoredPosition();
                                h->SetAnchoredPosition({p.x, v});
                            },
                            y, duration)
        .SetTarget(rt);
}

}  // namespace eng::UiTween
