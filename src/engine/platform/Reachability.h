#pragma once
// The device's network reachability, three-valued as on a phone. The desktop always reports a
// local network; tests override it to simulate a phone without signal or on carrier data.

#include <optional>
#include <string_view>

namespace eng {

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork
};

// "NotReachable", "ReachableViaCarrierDataNetwork", "ReachableViaLocalAreaNetwork": the name
// by which the value travels in analytics events.
std::string_view ReachabilityName(NetworkReachability r);

class Reachability {
public:
    // The override if set, else what the platform reports.
    static NetworkReachability Current();
    static void SetOverride(std::optional<NetworkReachability> r);
};

}  // namespace eng
