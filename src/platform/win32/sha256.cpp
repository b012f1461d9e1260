/*
 * Wraps win32::BcryptSha256 behind a pointer for the platform Sha256 type, and turns a failed
 * update or finish into vuz::Error.
 */
#include "platform/sha256.hpp"

#include "core/error.hpp"
#include "platform/win32/bcrypt_hash.hpp"

namespace vuz::platform {

struct Sha256::Impl {
    win32::BcryptSha256 hash;
};

Sha256::Sha256() : impl_(std::make_unique<Impl>()) {}

Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) {
    if (!impl_->hash.update(bytes.data(), bytes.size()))
        throw Error("O cálculo SHA-256 falhou");
}

Sha256Digest Sha256::finish() {
    // The digest starts zeroed and is returned only when the hash has filled it.
    Sha256Digest digest{};
    if (!impl_->hash.finish(digest))
        throw Error("O cálculo SHA-256 falhou");
    return digest;
}

} // namespace vuz::platform
