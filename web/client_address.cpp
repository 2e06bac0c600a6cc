/*
 * Turns address text into one spelling, groups IPv6 addresses by their /64 prefix, and picks the
 * client a request stands for. canonicalAddress serves both the proxy list that
 * TrustedProxies::add fills and the hop that requestClient reads, so set lookups compare like
 * spellings.
 */
#include "client_address.h"

#include <boost/asio/ip/address.hpp>

namespace rw::web {

namespace ip = boost::asio::ip;

std::optional<std::string> canonicalAddress(std::string_view text)
{
    // The library reads scope ids and the like too; only plain addresses pass.
    if (text.empty() || text.size() > 45 || text.find_first_not_of("0123456789abcdefABCDEF.:") != std::string::npos)
        return std::nullopt;
    boost::system::error_code error;
    const ip::address address = ip::make_address(std::string(text), error);
    if (error)
        return std::nullopt;
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return ip::make_address_v4(ip::v4_mapped, address.to_v6()).to_string();
    return address.to_string();
}

std::string addressGroup(const std::string& canonical)
{
    boost::system::error_code error;
    const ip::address address = ip::make_address(canonical, error);
    if (error || !address.is_v6())
        return canonical;
    ip::address_v6::bytes_type bytes = address.to_v6().to_bytes();
    // Keeps the first 8 bytes: 2001:db8:1:2:3:4:5:6 becomes "2001:db8:1:2::/64".
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return ip::address_v6(bytes).to_string() + "/64";
}

bool TrustedProxies::add(const std::vector<std::string>& addresses, std::string& bad)
{
    for (const std::string& text : addresses) {
        const auto address = canonicalAddress(text);
        if (!address) {
            // Stops at the first bad entry; entries before it stay inserted.
            bad = text;
            return false;
        }
        m_addresses.insert(*address);
    }
    return true;
}

std::optional<std::string> requestClient(const std::string& peer, const TrustedProxies& proxies,
                                         const std::string& forwardedFor)
{
    if (!proxies.contains(peer) || forwardedFor.empty())
        return peer;
    // The proxy appends the address it saw; what comes before it is the
    // client's own say and proves nothing.
    const size_t comma = forwardedFor.rfind(',');
    std::string_view last(forwardedFor);
    if (comma != std::string::npos)
        last.remove_prefix(comma + 1);
    while (!last.empty() && (last.front() == ' ' || last.front() == '\t'))
        last.remove_prefix(1);
    while (!last.empty() && (last.back() == ' ' || last.back() == '\t'))
        last.remove_suffix(1);
    return canonicalAddress(last);
}

} // namespace rw::web
