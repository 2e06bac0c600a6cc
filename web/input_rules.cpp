/*
 * Checks that request input is in its one accepted spelling before it reaches the libraries: ids,
 * revisions, account text and password text. A further function gives a log-sized prefix of a
 * typed account. Each function stands alone and keeps no state.
 */
#include "input_rules.h"

#include "util/text.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>

namespace rw::web {

bool isCanonicalId(std::string_view text)
{
    // Eighteen digits at most keep every id below 10^18, inside a signed 64-bit integer. "0" alone
    // passes; "007", "-1" and "" do not.
    if (text.empty() || text.size() > 18 || (text.size() > 1 && text.front() == '0'))
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::optional<int> revisionOf(const nlohmann::json& value)
{
    constexpr std::int64_t largest = std::numeric_limits<std::int32_t>::max();
    // nlohmann marks a non-negative integer as unsigned, and is_number_integer is true for it too,
    // so this case goes first. Floats such as 1.0 and strings fail both tests and give nothing.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return number <= static_cast<std::uint64_t>(largest) ? std::optional<int>(static_cast<int>(number))
                                                             : std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        return number >= 0 && number <= largest ? std::optional<int>(static_cast<int>(number)) : std::nullopt;
    }
    return std::nullopt;
}

bool isAccountText(std::string_view text)
{
    if (!isValidUtf8(text) || characterCount(text) > kAccountLength)
        return false;
    for (size_t at = 0; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x20 || c == 0x7F)
            return false;
        // U+0080 to U+009F, the other control characters, are C2 80 to C2 9F.
        if (c == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) <= 0x9F)
            return false;
    }
    return true;
}

bool isPasswordText(std::string_view text)
{
    return text.find('\0') == std::string_view::npos && isValidUtf8(text);
}

std::string accountForLog(std::string_view text)
{
    size_t characters = 0, at = 0;
    for (; at < text.size(); ++at) {
        // Only lead bytes are counted, since continuation bytes are 10xxxxxx. Stopping at the lead
        // byte of character 65 cuts between characters, so 70 ASCII letters keep their first 64
        // bytes.
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && ++characters > kAccountLength)
            break;
    }
    return std::string(text.substr(0, at));
}

} // namespace rw::web
