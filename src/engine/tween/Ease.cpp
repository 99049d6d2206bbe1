/*
 * Turns normalised time into eased progress and converts curves to and from their data-file names.
 * EaseValue settles both ends itself, then picks a tweeny curve or, where an overshoot is needed,
 * one of the local back formulas. The two name functions scan one shared table. Nothing here keeps
 * state between calls.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cstdint>  // tweeny's headers use fixed-width types without including this
#include <iterator>

#include <tweeny/easing.h>

namespace eng {
namespace {

using E = tweeny::easing;

struct EaseEntry {
    Ease ease;
    const char* name;
};
// A new curve needs a row here and a case in EaseValue. Without the row its name reads back as
// "Linear" and cannot be parsed; without the case it moves linearly.
constexpr EaseEntry EASE_NAMES[] = {
    {Ease::Linear, "Linear"},           {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},         {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"},         {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"},   {Ease::InQuart, "InQuart"},
    {Ease::OutQuart, "OutQuart"},       {Ease::InOutQuart, "InOutQuart"},
    {Ease::InSine, "InSine"},           {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},     {Ease::InExpo, "InExpo"},
    {Ease::OutExpo, "OutExpo"},         {Ease::InOutExpo, "InOutExpo"},
    {Ease::InBack, "InBack"},           {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},     {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"},   {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBounce, "InBounce"},       {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"},
};

// The packaged back curves have a fixed overshoot; ours take it as a parameter.
float BackIn(float t, float s) {
    // Negative while t < s / (s + 1), which is the pull-back: with s = 1.70158 that lasts until
    // about 0.63, and t = 0.5 gives about -0.088.
    return t * t * ((s + 1) * t - s);
}
float BackOut(float t, float s) {
    // Shifting t to [-1, 0] mirrors BackIn, so this equals 1 - BackIn(1 - t): t = 0.5 gives about
    // 1.088.
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}
float BackInOut(float t, float s) {
    // Each half is scaled to half height, which would halve the overshoot too. The larger s makes
    // up for it: 1.70158 becomes about 2.595, whose 20 % overshoot is halved back to 10 %.
    s *= 1.525f;
    t *= 2;
    if (t < 1) return 0.5f * (t * t * ((s + 1) * t - s));
    // The second half runs over [-1, 0): t = 0.75 was doubled to 1.5, becomes -0.5 and gives about
    // 1.10. Both halves meet at 0.5.
    t -= 2;
    return 0.5f * (t * t * ((s + 1) * t + s) + 2);
}

}  // namespace

float EaseValue(Ease ease, float t, float overshoot) {
    // Both ends are exact for every curve, so a finished tween lands on its target.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // The tweeny curves run from 0 to 1, so their result is the progress itself.
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return E::quadraticIn.run(t, 0.f, 1.f);
        case Ease::OutQuad:
            return E::quadraticOut.run(t, 0.f, 1.f);
        case Ease::InOutQuad:
            return E::quadraticInOut.run(t, 0.f, 1.f);
        case Ease::InCubic:
            return E::cubicIn.run(t, 0.f, 1.f);
        case Ease::OutCubic:
            return E::cubicOut.run(t, 0.f, 1.f);
        case Ease::InOutCubic:
            return E::cubicInOut.run(t, 0.f, 1.f);
        case Ease::InQuart:
            return E::quarticIn.run(t, 0.f, 1.f);
        case Ease::OutQuart:
            return E::quarticOut.run(t, 0.f, 1.f);
        case Ease::InOutQuart:
            return E::quarticInOut.run(t, 0.f, 1.f);
        case Ease::InSine:
            return E::sinusoidalIn.run(t, 0.f, 1.f);
        case Ease::OutSine:
            return E::sinusoidalOut.run(t, 0.f, 1.f);
        case Ease::InOutSine:
            return E::sinusoidalInOut.run(t, 0.f, 1.f);
        case Ease::InExpo:
            return E::exponentialIn.run(t, 0.f, 1.f);
        case Ease::OutExpo:
            return E::exponentialOut.run(t, 0.f, 1.f);
        case Ease::InOutExpo:
            return E::exponentialInOut.run(t, 0.f, 1.f);
        case Ease::InBack:
            return BackIn(t, overshoot);
        case Ease::OutBack:
            return BackOut(t, overshoot);
        case Ease::InOutBack:
            return BackInOut(t, overshoot);
        case Ease::InElastic:
            return E::elasticIn.run(t, 0.f, 1.f);
        case Ease::OutElastic:
            return E::elasticOut.run(t, 0.f, 1.f);
        case Ease::InOutElastic:
            return E::elasticInOut.run(t, 0.f, 1.f);
        case Ease::InBounce:
            return E::bounceIn.run(t, 0.f, 1.f);
        case Ease::OutBounce:
            return E::bounceOut.run(t, 0.f, 1.f);
        case Ease::InOutBounce:
            return E::bounceInOut.run(t, 0.f, 1.f);
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return t;
}

const char* EaseName(Ease ease) {
    for (const auto& e : EASE_NAMES)
        if (e.ease == ease) return e.name;
    return "Linear";
}

bool ParseEase(std::string_view name, Ease& out) {
    auto it = std::find_if(std::begin(EASE_NAMES), std::end(EASE_NAMES),
                           [&](const EaseEntry& e) { return name == e.name; });
    // The match is exact and case-sensitive, so "outback" fails. `out` is left untouched then, and
    // a caller can preset its fallback.
    if (it == std::end(EASE_NAMES)) return false;
    out = it->ease;
    return true;
}

}  // namespace eng
