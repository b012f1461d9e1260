#pragma once
// The publisher's private key: an ECDSA P-256 key in a PEM file, made, read and used by
// OpenSSL's libcrypto (the publishing tool is built for Linux only).
#include "platform/sha256.hpp"

#include <memory>
#include <string>

namespace vuz::publish {

class SigningKey {
  public:
    // A new key, written to `path` (which must not exist yet) readable by its owner only.
    static SigningKey generate(const std::string& path);
    // Reads a PEM private key; throws vuz::Error when it is no ECDSA P-256 key.
    static SigningKey load(const std::string& path);

    ~SigningKey();
    SigningKey(SigningKey&&) noexcept;
    SigningKey& operator=(SigningKey&&) noexcept;

    // The public key as DER SubjectPublicKeyInfo: what ReleaseKeys holds, in base64.
    std::string public_key_der() const;
    // DER ECDSA signature of a SHA-256 digest.
    std::string sign(const platform::Sha256Digest& digest) const;

  private:
    struct Impl;
    explicit SigningKey(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace vuz::publish
