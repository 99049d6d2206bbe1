#include "engine/platform/Reachability.h"

namespace eng {
namespace {
std::optional<NetworkReachability>& Override() {
    static std::optional<NetworkReachability> o;
    return o;
}
}  // namespace

std::string_view ReachabilityName(NetworkReachability r) {
    switch (r) {
        case NetworkReachability::NotReachable:
            return "NotReachable";
        case NetworkReachability::ReachableViaCarrierDataNetwork:
            return "ReachableViaCarrierDataNetwork";
        case NetworkReachability::ReachableViaLocalAreaNetwork:
            return "ReachableViaLocalAreaNetwork";
    }
    return "NotReachable";
}

// A desktop is on a wired or wireless local network; probing the real link state buys the
// game nothing, since every download already handles failure.
NetworkReachability Reachability::Current() {
    return Override().value_or(NetworkReachability::ReachableViaLocalAreaNetwork);
}

void Reachability::SetOverride(std::optional<NetworkReachability> r) {
    Override() = r;
}

}  // namespace eng
