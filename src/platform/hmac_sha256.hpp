#pragma once
// HMAC-SHA-256 (RFC 2104), computed by the system (Windows: BCrypt's HMAC provider) or by
// OpenSSL's libcrypto (Linux), never by code of our own. Used for small records, so it takes
// the whole message at once.
#include "platform/sha256.hpp"

#include <string_view>

namespace vuz::platform {

// Throws vuz::Error when the system offers no HMAC-SHA-256.
Sha256Digest hmac_sha256(std::string_view key, std::string_view message);

} // namespace vuz::platform
