/*
 * Computes HMAC-SHA-256 in a single pass, with BcryptSha256 keyed by key, and throws when BCrypt
 * fails.
 */
#include "platform/hmac_sha256.hpp"

#include "core/error.hpp"
#include "platform/win32/bcrypt_hash.hpp"

namespace vuz::platform {

Sha256Digest hmac_sha256(std::string_view key, std::string_view message) {
    win32::BcryptSha256 hmac(&key);
    Sha256Digest mac{};
    if (!hmac.update(message.data(), message.size()) || !hmac.finish(mac))
        throw Error("O cálculo HMAC-SHA-256 falhou");
    return mac;
}

} // namespace vuz::platform
