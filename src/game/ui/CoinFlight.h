#pragma once
// Coins that fly from UI elements (the lit stars of a result) to a coin counter: one
// ParticleSystemTarget per start point, all homing on a world object kept under the counter's
// coin icon. The flights and their target ride on the camera and simulate in its space, so an
// orbiting camera does not drag the coins across the screen.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/ui/ParticleSystemTarget.h"

namespace crumble {

class CoinFlight : public eng::Component {
    ENG_COMPONENT(CoinFlight)
public:
    // How far in front of the camera the coins fly (world units).
    static constexpr float FLIGHT_DEPTH = 8;

    std::vector<eng::Ref<ParticleSystemTarget>> flights;  // one per start point
    eng::Ref<eng::SceneObject> target;                    // where the coins land
    eng::Ref<eng::SceneObject> counterIcon;               // the UI element it sits under
    int coinsPerFlight = 10;

    // Starts one flight from each element of `from` (up to the number of flights).
    // Returns the flights started.
    int Fly(const std::vector<eng::SceneObject*>& from);

    void Reflect(eng::FieldVisitor& v) override;

protected:
    void OnLateUpdate() override;

private:
    void FollowIcon();
};

}  // namespace crumble
