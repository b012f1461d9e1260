/*
 * Computes SHA-256 through libcrypto's EVP digest interface and keeps the context behind Impl, so
 * the header shows no OpenSSL types. The constructor allocates and initialises the context, update
 * feeds bytes in, and finish writes the digest out; each failure throws vuz::Error.
 */
#include "platform/sha256.hpp"

#include "core/error.hpp"

#include <openssl/evp.h>

namespace vuz::platform {

struct Sha256::Impl {
    struct Free {
        void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> ctx{EVP_MD_CTX_new()};
};

Sha256::Sha256() : impl_(std::make_unique<Impl>()) {
    if (!impl_->ctx || EVP_DigestInit_ex(impl_->ctx.get(), EVP_sha256(), nullptr) != 1)
        throw Error("O sistema não oferece o cálculo SHA-256");
}

Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) {
    if (EVP_DigestUpdate(impl_->ctx.get(), bytes.data(), bytes.size()) != 1)
        throw Error("O cálculo SHA-256 falhou");
}

Sha256Digest Sha256::finish() {
    Sha256Digest digest{};
    unsigned int n = 0;
    // n must be the full 32 bytes; a shorter digest counts as a failure.
    if (EVP_DigestFinal_ex(impl_->ctx.get(), digest.data(), &n) != 1 || n != digest.size())
        throw Error("O cálculo SHA-256 falhou");
    return digest;
}

} // namespace vuz::platform
