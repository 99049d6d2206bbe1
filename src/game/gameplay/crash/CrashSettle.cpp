/*
 * Settled takes a snapshot of the tower with Measure, derives one speed per body, and compares
 * positions with the snapshot kept from when the current rest began. Too much speed or drift, or a
 * changed set of bodies, makes the new snapshot the starting point and clears the calm time.
 * LastSpeedOf reads the speeds that call left behind. The disc's pose is also carried between
 * calls, so dt must be the time since the previous one.
 */
#include "game/gameplay/crash/CrashSettle.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/crash/ItemBase.h"
#include "game/gameplay/crash/Player.h"
#include "game/gameplay/crash/RotateItem.h"

namespace crumble {

SettleWatch::SettleWatch(eng::SceneObject* layout) : mLayout(layout) {
    if (!layout) return;
    if (auto* table = layout->GetComponentInChildren<RotateItem>())
        if (eng::SceneObject* disc = table->rotateXGo.Get()) mDisc = disc;
}

std::vector<SettleWatch::Body> SettleWatch::Measure() const {
    std::vector<Body> out;
    eng::SceneObject* layout = mLayout.Get();
    if (!layout) return out;
    eng::SceneObject* disc = mDisc.Get();
    glm::mat4 toDisc = disc ? glm::inverse(disc->LocalToWorld()) : glm::mat4(1.f);
    auto add = [&](eng::SceneObject& o, glm::vec3 p, glm::vec3 v) {
        out.push_back(
            {eng::Handle<eng::SceneObject>(&o), p, glm::vec3(toDisc * glm::vec4(p, 1.f)), v});
    };
    layout->VisitHierarchy([&](eng::SceneObject& o) {
        if (o.IsDestroyRequested() || !o.ActiveInHierarchy()) return;
        if (auto* item = o.GetComponent<ItemBase>()) {
            auto* body = o.GetComponent<eng::Rigidbody>();
            if (!item->isBreak && body && !body->IsKinematic())
                add(o, o.Position(), body->Velocity());
        } else if (o.GetComponent<Player>()) {
            glm::vec3 p(0), v(0);
            float mass = 0;
            for (auto* body : o.GetComponentsInChildren<eng::Rigidbody>()) {
                if (body->IsKinematic()) continue;
                // The floor on the mass keeps the later division by the total valid for a body of
                // zero mass.
                float m = std::max(body->Mass(), 1e-3f);
                p += body->Owner()->Position() * m;
                v += body->Velocity() * m;
                mass += m;
            }
            if (mass > 0) add(o, p / mass, v / mass);
        }
    });
    return out;
}

float SettleWatch::LastSpeedOf(const eng::SceneObject* o) const {
    for (const auto& [object, speed] : mSpeeds)
        if (object == o) return speed;
    return 0;
}

bool SettleWatch::Settled(float dt) {
    std::vector<Body> now = Measure();
    eng::SceneObject* disc = mDisc.Get();
    glm::mat4 discNow = disc ? disc->LocalToWorld() : glm::mat4(1.f);
    // The first call has no earlier disc pose to compare with, so it uses plain world speeds.
    bool useDisc = disc && mHaveDisc && dt > 0;
    // Maps a point now back to where it was a moment ago had it ridden the disc.
    glm::mat4 discBack = useDisc ? mDiscBefore * glm::inverse(discNow) : glm::mat4(1.f);
    if (disc) mDiscBefore = discNow, mHaveDisc = true;

    mLastSpeed = 0;
    mFastest.clear();
    mSpeeds.clear();
    for (const Body& b : now) {
        float speed = glm::length(b.velocity);
        if (useDisc) {
            glm::vec3 was = glm::vec3(discBack * glm::vec4(b.world, 1.f));
            // Subtracts the velocity the disc alone would give at this point. A block riding 1 m
            // from the axis at 0.5 rad/s moves at 0.5 m/s, over REST_SPEED, but about 0 remains
            // here.
            speed = std::min(speed, glm::length(b.velocity - (b.world - was) / dt));
        }
        if (speed > mLastSpeed) mLastSpeed = speed, mFastest = b.object->Name();
        mSpeeds.emplace_back(b.object.Get(), speed);
    }
    // With no starting snapshot, as on the first call, or with no bodies measured, the tower does
    // not count as resting.
    bool still = mLastSpeed < REST_SPEED && !mRestStart.empty() && now.size() == mRestStart.size();
    mLastDrift = 0;
    for (size_t i = 0; still && i < now.size(); ++i) {
        const Body& a = mRestStart[i];
        const Body& b = now[i];
        if (a.object.Get() != b.object.Get()) {
            still = false;  // a block broke: the tower changed
            break;
        }
        float drift = glm::distance(a.world, b.world);
        // A rider keeps its place on the disc while a body beside it keeps its place in the world,
        // so the smaller drift suits both.
        if (disc) drift = std::min(drift, glm::distance(a.onDisc, b.onDisc));
        if (drift > mLastDrift) mLastDrift = drift;
        if (drift > REST_DRIFT) {
            mFastest = b.object->Name();
            still = false;
        }
    }
    if (still) {
        // Only an unbroken run of still calls adds up: at 1/60 s a step, about 30 of them reach
        // REST_SECONDS.
        mCalm += dt;
    } else {
        // The rest starts over from here.
        mCalm = 0;
        mRestStart = std::move(now);
    }
    return mCalm >= REST_SECONDS;
}

}  // namespace crumble
