#include "publish/signing_key.hpp"

#include "core/error.hpp"

#include <cstdio>
#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <unistd.h>

namespace vuz::publish {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct ContextFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string libcrypto_error() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return "erro desconhecido";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

bool is_p256(EVP_PKEY* key) {
    char group[80] = {};
    size_t length = 0;
    return EVP_PKEY_get_base_id(key) == EVP_PKEY_EC &&
           EVP_PKEY_get_group_name(key, group, sizeof group, &length) == 1 &&
           std::string(group, length) == "prime256v1";
}

} // namespace

struct SigningKey::Impl {
    std::unique_ptr<EVP_PKEY, KeyFree> key;
};

SigningKey::SigningKey(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SigningKey::~SigningKey() = default;
SigningKey::SigningKey(SigningKey&&) noexcept = default;
SigningKey& SigningKey::operator=(SigningKey&&) noexcept = default;

SigningKey SigningKey::generate(const std::string& path) {
    auto impl = std::make_unique<Impl>();
    impl->key.reset(EVP_EC_gen("P-256"));
    if (!impl->key)
        throw Error("Não foi possível gerar a chave: " + libcrypto_error());
    // Created with its final mode: the key is never readable by others, not even briefly.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Error("Não foi possível criar " + path + " (já existe, ou a pasta não aceita)");
    std::unique_ptr<std::FILE, FileClose> file(::fdopen(fd, "w"));
    if (!file) {
        ::close(fd);
        throw Error("Não foi possível escrever " + path);
    }
    if (PEM_write_PrivateKey(file.get(), impl->key.get(), nullptr, nullptr, 0, nullptr, nullptr) !=
            1 ||
        std::fflush(file.get()) != 0)
        throw Error("Não foi possível escrever " + path + ": " + libcrypto_error());
    return SigningKey(std::move(impl));
}

SigningKey SigningKey::load(const std::string& path) {
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "r"));
    if (!file)
        throw Error("Não foi possível ler a chave " + path);
    auto impl = std::make_unique<Impl>();
    impl->key.reset(PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr));
    if (!impl->key)
        throw Error("O arquivo " + path + " não é uma chave privada PEM: " + libcrypto_error());
    if (!is_p256(impl->key.get()))
        throw Error("A chave " + path + " não é uma chave ECDSA P-256");
    return SigningKey(std::move(impl));
}

std::string SigningKey::public_key_der() const {
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(impl_->key.get(), &der);
    if (length <= 0)
        throw Error("Não foi possível escrever a chave pública: " + libcrypto_error());
    std::string out(reinterpret_cast<char*>(der), static_cast<size_t>(length));
    OPENSSL_free(der);
    return out;
}

std::string SigningKey::sign(const platform::Sha256Digest& digest) const {
    std::unique_ptr<EVP_PKEY_CTX, ContextFree> ctx(EVP_PKEY_CTX_new(impl_->key.get(), nullptr));
    size_t length = 0;
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha256()) != 1 ||
        EVP_PKEY_sign(ctx.get(), nullptr, &length, digest.data(), digest.size()) != 1)
        throw Error("Não foi possível assinar: " + libcrypto_error());
    std::string signature(length, '\0');
    if (EVP_PKEY_sign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                      digest.data(), digest.size()) != 1)
        throw Error("Não foi possível assinar: " + libcrypto_error());
    signature.resize(length);
    return signature;
}

} // namespace vuz::publish
