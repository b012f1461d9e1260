#pragma once
// The publisher's private key: an ECDSA P-256 key in a PEM file, made, read and used by the
// platform (BCrypt on Windows, libcrypto on Linux). What a file holds and what the publisher
// says of it is decided here, the same on both systems.
#include "platform/ecdsa_p256_private_key.hpp"
#include "platform/sha256.hpp"

#include <string>

namespace vuz::publish {

class SigningKey {
  public:
    // A new key, written to `path` (which must not exist yet) readable by its owner only.
    static SigningKey generate(const std::string& path);
    // Reads a PEM private key; throws vuz::Error when it is no ECDSA P-256 key or is
    // encrypted.
    static SigningKey load(const std::string& path);

    // The public key as DER SubjectPublicKeyInfo: what ReleaseKeys holds, in base64.
    std::string public_key_der() const { return key_.public_key_der(); }
    // DER ECDSA signature of a SHA-256 digest.
    std::string sign(const platform::Sha256Digest& digest) const { return key_.sign(digest); }

  private:
    explicit SigningKey(platform::EcdsaP256PrivateKey key) : key_(std::move(key)) {}
    platform::EcdsaP256PrivateKey key_;
};

} // namespace vuz::publish
