#pragma once
// The DER form of an ECDSA signature, SEQUENCE { INTEGER r, INTEGER s }, read into the raw
// form BCrypt verifies (r then s, 32 bytes each, big-endian). Wine's CryptoAPI decodes it but
// accepts bytes after it and cannot encode it again to compare, so the Windows adapter reads it
// with this strict reader of our own; it stands alone so that its fuzz target needs nothing else.
#include <array>
#include <optional>
#include <string_view>

namespace vuz::platform {

// Nothing unless `der` is exactly one such SEQUENCE in DER: definite short-form lengths that
// match, minimal positive INTEGERs of at most 32 bytes of value, nothing after it, and r and s
// each within 1..n-1 (n the P-256 group's order). Every adapter reads the signature here first,
// so both builds refuse the same signatures before the system sees them.
std::optional<std::array<unsigned char, 64>> read_der_ecdsa_p256_signature(std::string_view der);

} // namespace vuz::platform
