/*
 * Holds a P-256 private key in a libcrypto EVP_PKEY, owned through Impl. The key is generated or
 * read from unencrypted PEM. From it come its PKCS#8 PEM, its public key as DER
 * SubjectPublicKeyInfo, and DER ECDSA signatures over SHA-256 digests. Failures throw Error, with
 * libcrypto's first queued message where one is available.
 */
#include "platform/ecdsa_p256_private_key.hpp"

#include "core/error.hpp"
#include "platform/posix/libcrypto_handles.hpp"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace vuz::platform {

namespace {

using libcrypto::BioFree;
using libcrypto::ContextFree;
using libcrypto::KeyFree;

// Reports the oldest queued error and then clears the queue, so stale entries never reach later
// messages.
std::string libcrypto_error() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return "erro desconhecido";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// Never a passphrase: without this, libcrypto would ask for one on the terminal.
int no_passphrase(char*, int, int, void*) {
    // Returning -1 makes any encrypted PEM fail to load instead of prompting.
    return -1;
}

} // namespace

struct EcdsaP256PrivateKey::Impl {
    std::unique_ptr<EVP_PKEY, KeyFree> key;
};

// The only way to build a key is through generate or from_pem, so impl_ always holds a key unless
// it has been moved from.
EcdsaP256PrivateKey::EcdsaP256PrivateKey(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
EcdsaP256PrivateKey::~EcdsaP256PrivateKey() = default;
EcdsaP256PrivateKey::EcdsaP256PrivateKey(EcdsaP256PrivateKey&&) noexcept = default;
EcdsaP256PrivateKey& EcdsaP256PrivateKey::operator=(EcdsaP256PrivateKey&&) noexcept = default;

EcdsaP256PrivateKey EcdsaP256PrivateKey::generate() {
    auto impl = std::make_unique<Impl>();
    impl->key.reset(EVP_EC_gen("P-256"));
    if (!impl->key)
        throw Error("Não foi possível gerar a chave: " + libcrypto_error());
    return EcdsaP256PrivateKey(std::move(impl));
}

EcdsaP256PrivateKey EcdsaP256PrivateKey::from_pem(std::string_view pem) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio)
        throw Error("não é uma chave privada PEM");
    auto impl = std::make_unique<Impl>();
    impl->key.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, no_passphrase, nullptr));
    // Clears the queue after both success and failure, because the parse can leave errors even
    // when it succeeds.
    ERR_clear_error();
    if (!impl->key)
        throw Error("não é uma chave privada PEM");
    if (EVP_PKEY_get_base_id(impl->key.get()) != EVP_PKEY_EC)
        throw Error("não é uma chave ECDSA");
    char group[80] = {};
    size_t length = 0;
    // prime256v1 is libcrypto's group name for P-256. Any other curve is refused, as in the public
    // key class.
    if (EVP_PKEY_get_group_name(impl->key.get(), group, sizeof group, &length) != 1 ||
        std::string(group, length) != "prime256v1")
        throw Error("é de outra curva, não P-256");
    return EcdsaP256PrivateKey(std::move(impl));
}

std::string EcdsaP256PrivateKey::pkcs8_pem() const {
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    // With no cipher given, the output is unencrypted PKCS#8, under a "PRIVATE KEY" header.
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), impl_->key.get(), nullptr, nullptr, 0, nullptr,
                                         nullptr) != 1)
        throw Error("Não foi possível escrever a chave: " + libcrypto_error());
    char* data = nullptr;
    // The data pointer points into the BIO's buffer, so it is copied into the string before the
    // BIO is freed.
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(length));
}

std::string EcdsaP256PrivateKey::public_key_der() const {
    unsigned char* der = nullptr;
    // With der null, i2d_PUBKEY allocates the output. It is freed with OPENSSL_free once copied.
    const int length = i2d_PUBKEY(impl_->key.get(), &der);
    if (length <= 0)
        throw Error("Não foi possível escrever a chave pública: " + libcrypto_error());
    std::string out(reinterpret_cast<char*>(der), static_cast<size_t>(length));
    OPENSSL_free(der);
    return out;
}

std::string EcdsaP256PrivateKey::sign(const Sha256Digest& digest) const {
    std::unique_ptr<EVP_PKEY_CTX, ContextFree> ctx(EVP_PKEY_CTX_new(impl_->key.get(), nullptr));
    size_t length = 0;
    // The first EVP_PKEY_sign call, with a null buffer, only reports the largest signature length.
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha256()) != 1 ||
        EVP_PKEY_sign(ctx.get(), nullptr, &length, digest.data(), digest.size()) != 1)
        throw Error("Não foi possível assinar: " + libcrypto_error());
    std::string signature(length, '\0');
    if (EVP_PKEY_sign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                      digest.data(), digest.size()) != 1)
        throw Error("Não foi possível assinar: " + libcrypto_error());
    // A DER signature's length varies with the sizes of r and s, so the string is trimmed to the
    // length actually written.
    signature.resize(length);
    return signature;
}

} // namespace vuz::platform
