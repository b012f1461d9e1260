#include "platform/hmac_sha256.hpp"

#include "core/error.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace vuz::platform {

Sha256Digest hmac_sha256(std::string_view key, std::string_view message) {
    // libcrypto reads a null key as "the key of the last call": an empty key still needs an
    // address.
    static const unsigned char kNoKey = 0;
    const void* key_bytes = key.empty() ? &kNoKey : static_cast<const void*>(key.data());
    Sha256Digest mac{};
    unsigned int length = 0;
    const unsigned char* done = HMAC(EVP_sha256(), key_bytes, static_cast<int>(key.size()),
                                     reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(), mac.data(), &length);
    ERR_clear_error();
    if (!done || length != mac.size())
        throw Error("O sistema não oferece o cálculo HMAC-SHA-256");
    return mac;
}

} // namespace vuz::platform
