#pragma once
// An ECDSA P-256 public key, decoded and imported by the system (Windows: CryptoAPI's
// decoders and BCrypt) or by OpenSSL's libcrypto (Linux), never by code of our own.
#include "platform/sha256.hpp"

#include <memory>
#include <string_view>

namespace vuz::platform {

class EcdsaP256Key {
  public:
    // `spki_der`: a DER SubjectPublicKeyInfo, as `openssl pkey -pubout -outform DER` writes
    // it. Throws vuz::Error saying why when the bytes are no such key, a key of another
    // algorithm or curve, or have bytes after the key.
    explicit EcdsaP256Key(std::string_view spki_der);
    ~EcdsaP256Key();
    EcdsaP256Key(EcdsaP256Key&&) noexcept;
    EcdsaP256Key& operator=(EcdsaP256Key&&) noexcept;

    // Whether `der_signature` (DER SEQUENCE { INTEGER r, INTEGER s }, as openssl writes it)
    // is this key's signature of the SHA-256 `digest`. A malformed signature, or one with
    // bytes after it, does not verify.
    bool verifies(const Sha256Digest& digest, std::string_view der_signature) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vuz::platform
