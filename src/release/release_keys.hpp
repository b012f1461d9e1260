#pragma once
// The publisher's public keys from the setting ReleaseKeys. Any one of them may sign a
// published file; two allow a key to be replaced without a gap.
#include "core/settings.hpp"
#include "platform/ecdsa_p256_key.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace vuz::release {

class ReleaseKeys {
  public:
    // `setting`: base64 DER SubjectPublicKeyInfo of ECDSA P-256 keys, separated by commas,
    // blanks around each allowed. Throws vuz::Error saying which key is wrong and why, and that
    // no update is made: a setting that cannot be read never means "do not verify".
    explicit ReleaseKeys(std::string_view setting);

    // Whether any key signed `digest` with `der_signature`.
    bool verify(const platform::Sha256Digest& digest, std::string_view der_signature) const;

    std::size_t size() const { return keys_.size(); }

  private:
    std::vector<platform::EcdsaP256Key> keys_;
};

// Nothing when ReleaseKeys is unset: releases then go unverified, as before the setting
// existed. Throws as ReleaseKeys does when it is set but cannot be read.
std::optional<ReleaseKeys> release_keys(const Settings& settings);

// The one log line saying how this run treats releases: verified with N keys, or not verified.
// Throws as ReleaseKeys does.
std::string release_keys_log_line(const Settings& settings);

} // namespace vuz::release
