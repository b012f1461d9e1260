#pragma once
// The publisher's ECDSA P-256 private key: made, read, written and used by the system
// (Windows: BCrypt) or by OpenSSL's libcrypto (Linux). The file form is PEM: PKCS#8
// ("PRIVATE KEY", unencrypted) as `openssl genpkey` writes it; SEC1 ("EC PRIVATE KEY") is
// read too.
#include "platform/sha256.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace vuz::platform {

class EcdsaP256PrivateKey {
  public:
    // A new key from the system's random source.
    static EcdsaP256PrivateKey generate();
    // Throws vuz::Error with a reason to follow "A chave ARQUIVO " ("não é uma chave privada
    // PEM", "não é uma chave ECDSA", "é de outra curva, não P-256"), the same on every system.
    // An encrypted key is refused before it gets here.
    static EcdsaP256PrivateKey from_pem(std::string_view pem);

    ~EcdsaP256PrivateKey();
    EcdsaP256PrivateKey(EcdsaP256PrivateKey&&) noexcept;
    EcdsaP256PrivateKey& operator=(EcdsaP256PrivateKey&&) noexcept;

    // Unencrypted PKCS#8 PEM, the form openssl writes and reads.
    std::string pkcs8_pem() const;
    // The public key as DER SubjectPublicKeyInfo: what ReleaseKeys holds, in base64.
    std::string public_key_der() const;
    // DER ECDSA signature (SEQUENCE of two minimal INTEGERs) of a SHA-256 digest.
    std::string sign(const Sha256Digest& digest) const;

  private:
    struct Impl;
    explicit EcdsaP256PrivateKey(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace vuz::platform
