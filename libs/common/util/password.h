// Passwords kept as salted Argon2id hashes (libsodium's crypto_pwhash_str),
// never as text: what a hash says cannot be turned back into the password.
#pragma once

#include <string>
#include <string_view>

namespace rw {

// A new salted hash of the password; throws std::runtime_error when the
// machine cannot make one (out of memory).
std::string hashPassword(std::string_view password);

// Whether the password is the one the hash was made of.
bool passwordMatches(std::string_view hash, std::string_view password);

// The built-in administrator: its account, and the initial password every
// new database starts with until the administrator changes it.
inline constexpr std::string_view kAdministrator = "qm470";
inline constexpr std::string_view kInitialAdministratorPassword = "qm470";

// A hash of the initial password, made once per process.
const std::string& initialAdministratorHash();

} // namespace rw
