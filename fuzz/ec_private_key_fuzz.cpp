// libFuzzer target: the reader of P-256 private keys in PEM, and the writer the Windows publisher
// makes its key files with. The first byte picks what the rest is: PEM text as it stands, or DER
// wrapped here as "PRIVATE KEY" or "EC PRIVATE KEY", so that the DER reader is reached without
// the fuzzer having to find base64. Any input gives a key or a fault, never a crash; a key read
// is written as PKCS#8 and read back to the same key, and its written form reads back to itself.
#include "core/base64.hpp"
#include "platform/der/ec_private_key_der.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string pem;
    switch (data[0] % 3) {
    case 0:
        pem = std::string(rest);
        break;
    case 1:
        pem = "-----BEGIN PRIVATE KEY-----\n" + vuz::base64_encode(rest) +
              "\n-----END PRIVATE KEY-----\n";
        break;
    default:
        pem = "-----BEGIN EC PRIVATE KEY-----\n" + vuz::base64_encode(rest) +
              "\n-----END EC PRIVATE KEY-----\n";
        break;
    }
    const auto read = vuz::platform::read_pem_p256_private_key(pem);
    if (read.key.has_value() != (read.fault == vuz::platform::PemKeyFault::None))
        std::abort();
    if (!read.key)
        return 0;
    const std::string written = vuz::platform::p256_pkcs8_pem(*read.key);
    const auto again = vuz::platform::read_pem_p256_private_key(written);
    if (!again.key || again.key->d != read.key->d || again.key->xy != read.key->xy ||
        vuz::platform::p256_pkcs8_pem(*again.key) != written)
        std::abort();
    return 0;
}
