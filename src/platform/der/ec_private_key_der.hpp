#pragma once
// The P-256 private key in the PEM forms openssl writes, read and written by code of our own
// for the Windows adapter: Wine's CryptoAPI has no encoder for PKCS_PRIVATE_KEY_INFO nor
// X509_ECC_PRIVATE_KEY, and its decoders accept bytes after the object, so the same file
// would be read differently by the two builds. It stands alone (with core's base64) so that
// its fuzz target needs nothing else.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vuz::platform {

struct P256KeyPair {
    std::array<unsigned char, 32> d{};  // the private scalar, big-endian
    std::array<unsigned char, 64> xy{}; // the public point's X then Y, big-endian
};

enum class PemKeyFault { None, NotPrivateKeyPem, NotEcdsa, OtherCurve, NoPublicKey };

struct PemKeyRead {
    std::optional<P256KeyPair> key;
    PemKeyFault fault = PemKeyFault::None;
};

// The first private-key block of `pem` ("PRIVATE KEY": PKCS#8; "EC PRIVATE KEY": SEC1, which
// openssl ecparam may precede with an "EC PARAMETERS" block): strict base64 and DER (definite,
// minimal lengths; nothing after the key), an ecPublicKey on the named curve P-256, a scalar
// of at most 32 bytes and the uncompressed public point that openssl always writes beside it.
// Other blocks before it are skipped, as openssl skips them.
PemKeyRead read_pem_p256_private_key(std::string_view pem);

// The unencrypted PKCS#8 PEM of `key`, byte for byte as openssl writes a P-256 key.
std::string p256_pkcs8_pem(const P256KeyPair& key);

// DER SubjectPublicKeyInfo of an uncompressed P-256 point.
std::string p256_spki_der(const std::array<unsigned char, 64>& xy);

// DER SEQUENCE { INTEGER r, INTEGER s } of the raw r||s BCrypt gives, minimal INTEGERs.
std::string der_ecdsa_signature(const std::array<unsigned char, 64>& r_s);

} // namespace vuz::platform
