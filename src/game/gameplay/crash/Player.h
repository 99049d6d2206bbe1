#pragma once
// A ragdoll figure, on the object of the figure's main body (which carries its animator and
// whose origin sits at the soles, so that the ground probe reaches the surface underfoot).
//
// While alive, every physics step: a short ray down from just above the soles tells whether
// the figure stands on something. Standing, it pulls its head and left hand up like a puppet
// on strings (100 N each) and plays an idle; in the air it pulls the head weakly (10 N) and
// plays a fall. It dies once: when its body touches the floor, or a contact on its body
// reaches 30 N·s (PlayerColliderCheck: more than 50 N·s on a limb). A dead figure bleeds,
// takes its dead look, plays a death animation, goes limp and is counted by the CrashScene
// on "Center". A limb may touch the floor without killing; the figure is then down
// (`onFloor`): it has fallen off its structure, and the level counts it lost when it
// decides the score.

#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"

namespace eng {
class Animator;
class Material;
}  // namespace eng

namespace crumble {

class CrashScene;

// A material by resource path, for fields of files.
class MaterialRef : public eng::ResourceRefBase {
public:
    const char* KindName() const override { return "material"; }
    std::shared_ptr<eng::Material> Get() const;
};

class Player : public eng::Component {
    ENG_COMPONENT(Player)
public:
    static constexpr float dieForce = 30;

    eng::Ref<eng::SceneObject> mBloodParticle;  // inactive until death
    MaterialRef mDeadMat;
    // The figure's body renderer (skinned, or one rigid part).
    eng::Ref<eng::MeshRendererBase> smr;
    float m_GroundCheckDistance = 0.1f;
    eng::Ref<eng::Rigidbody> mHeadRigid;
    eng::Ref<eng::Rigidbody> mLeftHandRigid;
    eng::Handle<CrashScene> mCrashScene;
    bool isDead = false;
    // A limb has touched the floor: the figure fell to the ground (it cannot climb back).
    bool onFloor = false;
    bool lastIsGrounded = false;
    float upForce = 100;
    float handForce = 100;
    glm::vec3 m_GroundNormal{0, 1, 0};
    bool m_IsGrounded = false;
    eng::Handle<eng::Animator> m_Animator;
    eng::LayerMask layerMask;

    // Kills the figure once: blood, dead look, death animation, counted by the controller.
    void Die();
    // The ground probe; sets m_IsGrounded and m_GroundNormal.
    void CheckGroundStatus();

    void OnContactBegin(const eng::Contact& contact) override;
    void Reflect(eng::FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnPhysicsStep() override;
};

// On a limb body of a figure: a hit of more than 50 N·s on the limb kills its figure; a touch
// of the floor marks it down.
class PlayerColliderCheck : public eng::Component {
    ENG_COMPONENT(PlayerColliderCheck)
public:
    static constexpr float crashForce = 50;

    void OnContactBegin(const eng::Contact& contact) override;
};

}  // namespace crumble
