/*
 * Drives a ragdoll figure through standing, falling and dying. Each physics step of a living
 * figure probes the ground, pulls on its body parts and switches the animation when the footing
 * changes. Contacts on the main body reach Player directly, while those on a limb go through
 * PlayerColliderCheck, which looks up the Player above it. Both routes can end in Die, whose
 * isDead flag stops the physics work and keeps the figure from being counted twice.
 */
#include "game/gameplay/crash/Player.h"
#include "engine/core/Reflect.h"

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Resources.h"
#include "engine/physics/Contact.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/gameplay/crash/CrashScene.h"

namespace crumble {

ENG_REGISTER_COMPONENT(Player);
ENG_REGISTER_COMPONENT(PlayerColliderCheck);

std::shared_ptr<eng::Material> MaterialRef::Get() const {
    // An empty path gives null without a lookup; Die then logs a warning and leaves the body's
    // current material in place.
    return Path().empty() ? nullptr : eng::Material::Find(Path());
}

void Player::Reflect(eng::FieldVisitor& v) {
    v.Field("mBloodParticle", mBloodParticle);
    v.Field("mDeadMat", mDeadMat);
    v.Field("smr", smr);
    v.Field("m_GroundCheckDistance", m_GroundCheckDistance);
    v.Field("mHeadRigid", mHeadRigid);
    v.Field("mLeftHandRigid", mLeftHandRigid);
    v.Field("upForce", upForce);
    v.Field("handForce", handForce);
    v.Field("layerMask", layerMask);
}

void Player::DumpState(nlohmann::json& out) const {
    out["isDead"] = isDead;
    out["grounded"] = m_IsGrounded;
    out["onFloor"] = onFloor;
}

void Player::OnCreate() {
    m_Animator = Owner()->GetComponent<eng::Animator>();
    if (eng::SceneObject* center = eng::Engine::Current().FindObject("Center"))
        mCrashScene = center->GetComponent<CrashScene>();
}

void Player::CheckGroundStatus() {
    glm::vec3 up(0, 1, 0);
    eng::RaycastHit hit;
    // Starting 0.1 above the origin keeps the ray from beginning inside the surface underfoot.
    // With the default distance of 0.1, a figure at height 2 is probed from 2.1 down to 2.0.
    glm::vec3 origin = Owner()->Position() + up * 0.1f;
    if (eng::Physics::Raycast(origin, -up, m_GroundCheckDistance, layerMask, hit)) {
        m_IsGrounded = true;
        m_GroundNormal = hit.normal;
    } else {
        m_IsGrounded = false;
        m_GroundNormal = up;
    }
}

void Player::OnPhysicsStep() {
    if (isDead) return;  // limp
    CheckGroundStatus();
    glm::vec3 up(0, 1, 0);
    eng::Animator* animator = m_Animator.Get();
    if (m_IsGrounded) {
        if (auto* head = mHeadRigid.Get()) head->AddForce(up * upForce, eng::ForceMode::Force);
        if (auto* hand = mLeftHandRigid.Get())
            hand->AddForce(up * handForce, eng::ForceMode::Force);
        // The animator is told about a change of footing, not about every step. lastIsGrounded
        // starts false, so the first grounded step counts as a change and starts the idle.
        if (lastIsGrounded != m_IsGrounded) {
            lastIsGrounded = m_IsGrounded;
            if (animator) {
                animator->SetBool("Idle", true);
                animator->SetBool("Fall", false);
            }
        }
    } else {
        if (auto* head = mHeadRigid.Get())
            head->AddForce(up * upForce / 10.0f, eng::ForceMode::Force);
        if (lastIsGrounded != m_IsGrounded) {
            lastIsGrounded = m_IsGrounded;
            if (animator) {
                animator->SetBool("Idle", false);
                // The variant is drawn once per fall and set before the Fall flag, so it is in
                // place when the flag takes effect.
                animator->SetInteger("FallNo", eng::Random::Range(1, 2));
                animator->SetBool("Fall", true);
            }
        }
    }
}

void Player::OnContactBegin(const eng::Contact& contact) {
    eng::SceneObject* other = contact.OtherObject();
    // Ground kills at any impulse here. Otherwise an impulse of exactly 30 is enough, whereas the
    // limb check below needs more than 50.
    if ((other && other->CompareTag("Ground")) || contact.impulse >= dieForce) Die();
}

void Player::Die() {
    if (isDead) return;
    // Set before the effects, so a second deadly contact returns above and KillOnePlayer is not
    // called again for this figure.
    isDead = true;
    if (eng::SceneObject* blood = mBloodParticle.Get()) blood->SetActive(true);
    if (eng::MeshRendererBase* body = smr.Get()) {
        if (auto mat = mDeadMat.Get())
            body->SetMaterial(mat);
        else
            eng::Log::Warn("Player on {}: no dead material '{}'", Owner()->Path(), mDeadMat.Path());
    }
    if (eng::Animator* animator = m_Animator.Get()) {
        animator->SetInteger("DieNo", eng::Random::Range(1, 2));
        animator->SetBool("Die", true);
    }
    if (CrashScene* scene = mCrashScene.Get()) scene->KillOnePlayer();
}

void PlayerColliderCheck::OnContactBegin(const eng::Contact& contact) {
    auto* player = Owner()->GetComponentInParent<Player>();
    if (!player) return;
    // The mark does not depend on the impulse: a limb that touches the ground at 20 N·s sets
    // onFloor and leaves the figure alive.
    if (eng::SceneObject* other = contact.OtherObject(); other && other->CompareTag("Ground"))
        player->onFloor = true;
    if (contact.impulse > crashForce) player->Die();
}

}  // namespace crumble
