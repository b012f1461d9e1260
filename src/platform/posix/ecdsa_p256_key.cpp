#include "platform/ecdsa_p256_key.hpp"

#include "core/error.hpp"
#include "platform/der/ecdsa_signature_der.hpp"
#include "platform/posix/libcrypto_handles.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <string>

namespace vuz::platform {

namespace {

using libcrypto::ContextFree;
using libcrypto::KeyFree;

// libcrypto queues its errors per thread; ours are reported as exceptions instead.
struct ErrorQueueCleared {
    ~ErrorQueueCleared() { ERR_clear_error(); }
};

} // namespace

struct EcdsaP256Key::Impl {
    std::unique_ptr<EVP_PKEY, KeyFree> key;
};

EcdsaP256Key::EcdsaP256Key(std::string_view spki_der) : impl_(std::make_unique<Impl>()) {
    ErrorQueueCleared cleared;
    const auto* start = reinterpret_cast<const unsigned char*>(spki_der.data());
    const unsigned char* at = start;
    impl_->key.reset(d2i_PUBKEY(nullptr, &at, static_cast<long>(spki_der.size())));
    if (!impl_->key)
        throw Error("não é uma chave pública em DER (SubjectPublicKeyInfo)");
    if (at != start + spki_der.size())
        throw Error("tem bytes depois da chave");
    if (EVP_PKEY_get_base_id(impl_->key.get()) != EVP_PKEY_EC)
        throw Error("não é uma chave ECDSA");
    char group[80] = {};
    size_t length = 0;
    if (EVP_PKEY_get_group_name(impl_->key.get(), group, sizeof group, &length) != 1 ||
        std::string(group, length) != "prime256v1")
        throw Error("é de outra curva, não P-256");
}

EcdsaP256Key::~EcdsaP256Key() = default;
EcdsaP256Key::EcdsaP256Key(EcdsaP256Key&&) noexcept = default;
EcdsaP256Key& EcdsaP256Key::operator=(EcdsaP256Key&&) noexcept = default;

bool EcdsaP256Key::verifies(const Sha256Digest& digest, std::string_view der_signature) const {
    ErrorQueueCleared cleared;
    // The same reader as the Windows adapter's: r and s out of range, or any other form, are
    // refused alike in both builds before libcrypto sees them.
    if (!read_der_ecdsa_p256_signature(der_signature))
        return false;
    std::unique_ptr<EVP_PKEY_CTX, ContextFree> ctx(EVP_PKEY_CTX_new(impl_->key.get(), nullptr));
    if (!ctx || EVP_PKEY_verify_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha256()) != 1)
        throw Error("O sistema não oferece a verificação ECDSA");
    // libcrypto decodes the signature strictly: other encodings of r and s, or trailing
    // bytes, do not verify.
    return EVP_PKEY_verify(ctx.get(), reinterpret_cast<const unsigned char*>(der_signature.data()),
                           der_signature.size(), digest.data(), digest.size()) == 1;
}

} // namespace vuz::platform
