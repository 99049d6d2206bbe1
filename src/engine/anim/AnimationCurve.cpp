#include "engine/anim/AnimationCurve.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace eng {

void AnimationCurve::AddKey(float time, const float* values) {
    mTimes.push_back(time);
    mValues.insert(mValues.end(), values, values + mDim);
}

bool AnimationCurve::ParseInterp(const std::string& name, CurveInterp& out) {
    if (name == "linear")
        out = CurveInterp::Linear;
    else if (name == "smooth")
        out = CurveInterp::Smooth;
    else if (name == "constant")
        out = CurveInterp::Constant;
    else
        return false;
    return true;
}

void AnimationCurve::Evaluate(float t, float* out) const {
    size_t n = mTimes.size();
    if (n == 0) {
        std::fill(out, out + mDim, 0.0f);
        return;
    }
    if (n == 1 || t <= mTimes.front()) {
        std::copy(Key(0), Key(0) + mDim, out);
        return;
    }
    if (t >= mTimes.back()) {
        std::copy(Key(n - 1), Key(n - 1) + mDim, out);
        return;
    }
    // Segment [i, i + 1] holding t (upper_bound: a step at equal times takes the later key).
    size_t i = size_t(std::upper_bound(mTimes.begin(), mTimes.end(), t) - mTimes.begin()) - 1;
    float t0 = mTimes[i], t1 = mTimes[i + 1];
    float span = t1 - t0;
    float u = span > 0 ? (t - t0) / span : 1.0f;
    const float* a = Key(i);
    const float* b = Key(i + 1);
    if (mInterp == CurveInterp::Constant) {
        std::copy(a, a + mDim, out);
        return;
    }
    if (mQuat && mDim == 4 && mInterp == CurveInterp::Linear) {
        glm::quat qa(a[3], a[0], a[1], a[2]), qb(b[3], b[0], b[1], b[2]);
        glm::quat q = glm::slerp(qa, qb, u);  // glm takes the short way round
        out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
        return;
    }
    if (mInterp == CurveInterp::Linear) {
        for (int d = 0; d < mDim; ++d) out[d] = a[d] + (b[d] - a[d]) * u;
        return;
    }
    // Smooth: Hermite through the keys. Slopes average the neighbouring segments but are
    // flat at the ends, at turning points and on plateaus, and limited so that a segment
    // never overshoots its keys (monotone cubic), as hand-set keys expect.
    float u2 = u * u, u3 = u2 * u;
    float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    float sign = 1;
    if (mQuat && mDim == 4) {
        float dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
        if (dot < 0) sign = -1;
    }
    auto slopeAt = [&](size_t k, int d, float sg) {  // value per second at key k
        if (k == 0 || k + 1 >= n) return 0.0f;
        float dtL = mTimes[k] - mTimes[k - 1], dtR = mTimes[k + 1] - mTimes[k];
        if (dtL <= 0 || dtR <= 0) return 0.0f;
        float sL = (Key(k)[d] - Key(k - 1)[d]) * sg / dtL;
        float sR = (Key(k + 1)[d] - Key(k)[d]) * sg / dtR;
        if (sL * sR <= 0) return 0.0f;
        float m = 0.5f * (sL + sR);
        float lim = 3 * std::min(std::fabs(sL), std::fabs(sR));
        return std::clamp(m, -lim, lim);
    };
    for (int d = 0; d < mDim; ++d) {
        float pa = a[d], pb = b[d] * sign;
        float ma = slopeAt(i, d, 1) * span;
        float mb = slopeAt(i + 1, d, 1) * span * sign;
        out[d] = h00 * pa + h10 * ma + h01 * pb + h11 * mb;
    }
    if (mQuat && mDim == 4) {
        float len =
            std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2] + out[3] * out[3]);
        if (len > 0)
            for (int d = 0; d < 4; ++d) out[d] /= len;
    }
}

}  // namespace eng
