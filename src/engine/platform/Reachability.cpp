/*
 * Works out whether the machine has a usable network from the addresses of its interfaces.
 * Current() answers with the override if one is set; otherwise it takes a list from the injected
 * source or from getifaddrs and hands it to FromInterfaces, which decides without asking the
 * system. The override and the source are function-local statics without a lock, and stay until
 * they are set again.
 */
#include "engine/platform/Reachability.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cctype>
#include <memory>

namespace eng {
namespace {
std::optional<NetworkReachability>& ReachabilityOverride() {
    static std::optional<NetworkReachability> o;
    return o;
}
std::function<std::vector<NetworkInterfaceAddress>()>& Source() {
    static std::function<std::vector<NetworkInterfaceAddress>()> s;
    return s;
}

bool IsLoopbackAddress(const std::string& a) {
    return a == "::1" || a.rfind("127.", 0) == 0 || a.rfind("::ffff:127.", 0) == 0;
}

// An IPv6 link-local address is there on every interface that is up, cable or not: it
// reaches nothing beyond the wire.
bool IsLinkLocalV6(const std::string& a) {
    if (a.size() < 4) return false;
    std::string head = a.substr(0, 4);
    for (auto& c : head) c = char(std::tolower(static_cast<unsigned char>(c)));
    return head == "fe80";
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

NetworkReachability Reachability::FromInterfaces(const std::vector<NetworkInterfaceAddress>& list) {
    for (const auto& i : list) {
        if (!i.up || i.loopback || i.address.empty()) continue;
        if (IsLoopbackAddress(i.address) || IsLinkLocalV6(i.address)) continue;
        return NetworkReachability::ReachableViaLocalAreaNetwork;
    }
    return NetworkReachability::NotReachable;
}

std::vector<NetworkInterfaceAddress> Reachability::SystemInterfaces() {
    std::vector<NetworkInterfaceAddress> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    // Owns the list from here on, so it is freed even if filling `out` throws.
    std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owner(list, freeifaddrs);
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        NetworkInterfaceAddress a;
        a.name = i->ifa_name ? i->ifa_name : "";
        // IFF_UP alone only says the interface is enabled; IFF_RUNNING is needed as well, so one
        // without a link does not count.
        a.up = (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING);
        a.loopback = i->ifa_flags & IFF_LOOPBACK;
        char text[INET6_ADDRSTRLEN] = {};
        // ifa_addr may be null, and other address families are listed too; such entries keep an
        // empty address, which FromInterfaces skips.
        if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET) {
            auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
            if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) a.address = text;
        } else if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET6) {
            auto* in6 = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
            if (inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text)) a.address = text;
        }
        out.push_back(std::move(a));
    }
    return out;
}

NetworkReachability Reachability::Current() {
    if (ReachabilityOverride()) return *ReachabilityOverride();
    return FromInterfaces(Source() ? Source()() : SystemInterfaces());
}

void Reachability::SetOverride(std::optional<NetworkReachability> r) {
    ReachabilityOverride() = r;
}

void Reachability::SetInterfaceSource(
    std::function<std::vector<NetworkInterfaceAddress>()> source) {
    Source() = std::move(source);
}

}  // namespace eng
