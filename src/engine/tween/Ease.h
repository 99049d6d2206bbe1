#pragma once
// Easing curves for tweens: a normalised time t in [0, 1] maps to a progress value that
// starts at 0 and ends at 1 (back and elastic curves leave [0, 1] on the way).

#include <string_view>

namespace eng {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The curve used wherever the game asks for "default easing": a quadratic ease-out, which
// starts briskly and settles softly (UI bars, counters, menus sliding home).
constexpr Ease DEFAULT_EASE = Ease::OutQuad;

// Overshoot of the back curves: 1.70158 gives about 10 % overshoot.
constexpr float DEFAULT_OVERSHOOT = 1.70158f;

// Progress of `ease` at normalised time t (clamped to [0, 1]); exact 0 at t = 0 and 1 at
// t = 1 for every curve. `overshoot` only matters for the back curves.
float EaseValue(Ease ease, float t, float overshoot = DEFAULT_OVERSHOOT);

// Name used in data files ("OutBack"); ParseEase returns false for an unknown name.
const char* EaseName(Ease ease);
bool ParseEase(std::string_view name, Ease& out);

}  // namespace eng
