#pragma once
// A keyframed curve of 1 to 4 numbers over time (a position, an alpha, a quaternion).
// Between keys it holds the earlier value (constant), moves straight (linear) or eases
// through the keys with automatic tangents (smooth: cubic Hermite with Catmull-Rom slopes,
// flat at the ends so that motions ease in and out). Before the first key it holds the first
// value, after the last key the last one. Quaternion curves interpolate along the sphere.

#include <string>
#include <vector>

namespace eng {

enum class CurveInterp { Constant, Linear, Smooth };

class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(int dimension, CurveInterp interp, bool quaternion = false)
        : mDim(dimension), mInterp(interp), mQuat(quaternion) {}

    // Appends a key; keys must come in increasing time (equal times make a step).
    void AddKey(float time, const float* values);
    size_t KeyCount() const { return mTimes.size(); }
    int Dimension() const { return mDim; }
    CurveInterp Interp() const { return mInterp; }
    bool IsQuaternion() const { return mQuat; }
    float StartTime() const { return mTimes.empty() ? 0 : mTimes.front(); }
    float EndTime() const { return mTimes.empty() ? 0 : mTimes.back(); }

    // Writes Dimension() numbers for time t into out.
    void Evaluate(float t, float* out) const;

    static bool ParseInterp(const std::string& name, CurveInterp& out);

private:
    const float* Key(size_t i) const { return &mValues[i * size_t(mDim)]; }

    int mDim = 1;
    CurveInterp mInterp = CurveInterp::Linear;
    bool mQuat = false;
    std::vector<float> mTimes;
    std::vector<float> mValues;  // mDim per key
};

}  // namespace eng
