#include "util/password.h"

#include <sodium.h>

#include <stdexcept>

namespace rw {

namespace {

void ready()
{
    // Safe to call from any thread, any number of times.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
}

} // namespace

std::string hashPassword(std::string_view password)
{
    ready();
    char hash[crypto_pwhash_STRBYTES];
    // Interactive limits: about a tenth of a second and 64 MiB a guess.
    if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("no memory to hash a password");
    return hash;
}

bool passwordMatches(std::string_view hash, std::string_view password)
{
    ready();
    const std::string stored(hash); // NUL-terminated for libsodium
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

const std::string& initialAdministratorHash()
{
    static const std::string hash = hashPassword(kInitialAdministratorPassword);
    return hash;
}

} // namespace rw
