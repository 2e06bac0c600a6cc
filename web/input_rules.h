// What the scoring server takes from a request, and in which spelling:
// every id, revision and account has one, and anything else is refused
// before the libraries see it (they would read " 1" or "01" as 1).
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace rw::web {

// Decimal digits without sign, blanks or leading zeros, at most 18 of them.
bool isCanonicalId(std::string_view text);

// A revision as the database keeps it: a whole JSON number from 0 to 2^31 - 1.
std::optional<int> revisionOf(const nlohmann::json& value);

// The longest account a login may name, in characters.
inline constexpr size_t kAccountLength = 64;

// An account a login may look up: valid UTF-8 of at most kAccountLength
// characters with no control character.
bool isAccountText(std::string_view text);

// A password a login may check: no NUL, which would end it early.
bool isPasswordText(std::string_view text);

// At most the first kAccountLength characters of what was typed, for the audit log.
std::string accountForLog(std::string_view text);

} // namespace rw::web
