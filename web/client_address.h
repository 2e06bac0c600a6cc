// Who a request comes from: the peer's address, or behind one of the
// site's own reverse proxies the last hop it names in X-Forwarded-For.
// Addresses are compared in one spelling (an IPv4 address mapped into IPv6
// is the IPv4 address), and an IPv6 client counts by its /64 network, the
// part one subscriber cannot change at will.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace rw::web {

// The address in its one spelling, or nothing for anything that is no address.
std::optional<std::string> canonicalAddress(std::string_view text);

// What limits count by: an IPv4 address itself, an IPv6 address's /64.
std::string addressGroup(const std::string& canonical);

class TrustedProxies {
public:
    // False (with the offending text in `bad`) when one is no address.
    bool add(const std::vector<std::string>& addresses, std::string& bad);
    bool contains(const std::string& canonical) const { return m_addresses.count(canonical) > 0; }

private:
    std::set<std::string> m_addresses;
};

// The client a request from `peer` stands for: the peer itself, unless the
// peer is a trusted proxy that names a last hop.  Nothing when a trusted
// proxy names something that is no address.
std::optional<std::string> requestClient(const std::string& peer, const TrustedProxies& proxies,
                                         const std::string& forwardedFor);

} // namespace rw::web
