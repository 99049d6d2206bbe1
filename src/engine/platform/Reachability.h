#pragma once
// The device's network reachability, three-valued as on a phone. The desktop measures it
// from its network interfaces: one that is up with an address other than loopback is a
// local network; none is no network. A desktop has no carrier network. Tests override the
// answer, or the interface list it is measured from.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork
};

// "NotReachable", "ReachableViaCarrierDataNetwork", "ReachableViaLocalAreaNetwork": the name
// by which the value travels in analytics events.
std::string_view ReachabilityName(NetworkReachability r);

// One address of a network interface, as the system lists them.
struct NetworkInterfaceAddress {
    std::string name;  // "eth0", "lo"
    bool up = false;
    bool loopback = false;  // the interface is a loopback one
    std::string address;    // numeric text: "192.168.1.7", "fe80::1"; empty: none
};

class Reachability {
public:
    // The override if set, else what the interface list says.
    static NetworkReachability Current();
    static void SetOverride(std::optional<NetworkReachability> r);

    // The answer for a list of interface addresses.
    static NetworkReachability FromInterfaces(const std::vector<NetworkInterfaceAddress>& list);
    // The system's interface addresses (empty when they cannot be listed).
    static std::vector<NetworkInterfaceAddress> SystemInterfaces();
    // Where Current() takes its list from (empty function: the system's).
    static void SetInterfaceSource(std::function<std::vector<NetworkInterfaceAddress>()> source);
};

}  // namespace eng
