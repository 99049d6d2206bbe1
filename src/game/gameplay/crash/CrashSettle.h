#pragma once
// Whether a crash level has come to rest after its last tap. The tower rests once, for
// REST_SECONDS, no whole block or figure has moved faster than REST_SPEED nor drifted
// further than REST_DRIFT from where it was when that time began. The speed catches what
// falls; the drift catches what creeps: a pillar that starts to topple from a lean, or a
// figure sliding down a tilted floor, is slow at first but keeps going one way, while a
// standing figure only sways in place. A figure counts by its centre of mass (its limbs
// swing as it stands). A body riding a turntable is also measured in the frame of the
// spinning disc under it, and the slower of the two counts, so the turntable's own turning
// is no motion. Chips and dust of broken blocks are debris, not the tower: not looked at.

#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"

namespace eng {
class SceneObject;
}  // namespace eng

namespace crumble {

class SettleWatch {
public:
    // Metres per second, metres and seconds. Standing figures sway at up to ~0.035 m/s and a
    // few millimetres; a tower that creeps toward a fall moves a centimetre in well under
    // half a second.
    static constexpr float REST_SPEED = 0.2f;
    static constexpr float REST_DRIFT = 0.005f;
    static constexpr float REST_SECONDS = 0.5f;

    explicit SettleWatch(eng::SceneObject* layout = nullptr);

    // Measures the layout after `dt` more seconds: true once it has rested for REST_SECONDS.
    bool Settled(float dt);
    // Seconds the layout has rested so far.
    float CalmSeconds() const { return mCalm; }
    // The fastest body of the last measurement (m/s), its name, and the largest drift since
    // the rest began (m).
    float LastSpeed() const { return mLastSpeed; }
    float LastDrift() const { return mLastDrift; }
    const std::string& Fastest() const { return mFastest; }
    // The speed of one measured block or figure at the last measurement (m/s; 0 when it was
    // not measured), in the disc's frame on a turntable when that is slower.
    float LastSpeedOf(const eng::SceneObject* o) const;

private:
    struct Body {
        eng::Handle<eng::SceneObject> object;
        glm::vec3 world{0};   // the block's origin or the figure's centre of mass
        glm::vec3 onDisc{0};  // the same in the disc's frame
        glm::vec3 velocity{0};
    };
    std::vector<Body> Measure() const;

    eng::Handle<eng::SceneObject> mLayout;
    eng::Handle<eng::SceneObject> mDisc;  // a turntable's spinning "rotateX", if any
    glm::mat4 mDiscBefore{1.f};
    bool mHaveDisc = false;
    std::vector<Body> mRestStart;  // where everything was when the rest began
    std::vector<std::pair<const eng::SceneObject*, float>> mSpeeds;  // the last measurement
    float mCalm = 0;
    float mLastSpeed = 0;
    float mLastDrift = 0;
    std::string mFastest;
};

}  // namespace crumble
