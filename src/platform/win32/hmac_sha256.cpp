#include "platform/hmac_sha256.hpp"

#include "core/error.hpp"

#include <algorithm>

// bcrypt.h takes its basic types from windows.h: it must come first.
#include <windows.h>
// After windows.h, whose types it uses.
#include <bcrypt.h>

namespace vuz::platform {

namespace {

struct HmacHandles {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    HmacHandles() = default;
    HmacHandles(const HmacHandles&) = delete;
    HmacHandles& operator=(const HmacHandles&) = delete;
    ~HmacHandles() {
        if (hash)
            ::BCryptDestroyHash(hash);
        if (algorithm)
            ::BCryptCloseAlgorithmProvider(algorithm, 0);
    }
};

PUCHAR bytes_of(std::string_view text) {
    return reinterpret_cast<PUCHAR>(const_cast<char*>(text.data()));
}

} // namespace

Sha256Digest hmac_sha256(std::string_view key, std::string_view message) {
    HmacHandles h;
    if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&h.algorithm, BCRYPT_SHA256_ALGORITHM,
                                                      nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG)) ||
        !BCRYPT_SUCCESS(::BCryptCreateHash(h.algorithm, &h.hash, nullptr, 0, bytes_of(key),
                                           static_cast<ULONG>(key.size()), 0)))
        throw Error("O sistema não oferece o cálculo HMAC-SHA-256");
    // BCrypt takes at most 4 GiB a call.
    while (!message.empty()) {
        const ULONG n = static_cast<ULONG>(std::min<size_t>(message.size(), 1u << 30));
        if (!BCRYPT_SUCCESS(::BCryptHashData(h.hash, bytes_of(message), n, 0)))
            throw Error("O cálculo HMAC-SHA-256 falhou");
        message.remove_prefix(n);
    }
    Sha256Digest mac{};
    if (!BCRYPT_SUCCESS(::BCryptFinishHash(h.hash, mac.data(), mac.size(), 0)))
        throw Error("O cálculo HMAC-SHA-256 falhou");
    return mac;
}

} // namespace vuz::platform
