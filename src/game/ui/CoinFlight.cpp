#include "game/ui/CoinFlight.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "game/core/TolvaUtils.h"

namespace crumble {

ENG_REGISTER_COMPONENT(CoinFlight);

void CoinFlight::Reflect(eng::FieldVisitor& v) {
    v.Field("flights", flights);
    v.Field("target", target);
    v.Field("counterIcon", counterIcon);
    v.Field("coinsPerFlight", coinsPerFlight);
}

void CoinFlight::FollowIcon() {
    glm::vec3 p;
    if (target.Get() && TolvaUtils::UIToWorldPoint(counterIcon.Get(), FLIGHT_DEPTH, p))
        target->SetPosition(p);
}

int CoinFlight::Fly(const std::vector<eng::SceneObject*>& from) {
    if (!target.Get()) {
        eng::Log::Warn("CoinFlight on {}: no target; the coins do not fly", Owner()->Path());
        return 0;
    }
    FollowIcon();
    int started = 0;
    for (size_t i = 0; i < from.size() && i < flights.size(); ++i) {
        ParticleSystemTarget* flight = flights[i].Get();
        glm::vec3 start;
        if (!flight || !TolvaUtils::UIToWorldPoint(from[i], FLIGHT_DEPTH, start)) continue;
        // A new flight sounds on its own arrival, not on the last one's.
        flight->finishPlayTime = 999;
        flight->Play(start, target.Get(), coinsPerFlight);
        ++started;
    }
    return started;
}

void CoinFlight::OnLateUpdate() {
    // The screen may change size (a window, a rotated phone): keep the target on the icon.
    FollowIcon();
}

}  // namespace crumble
