/*
 * Wraps a BCrypt SHA-256 hash, or an HMAC when given a secret, and owns the algorithm provider,
 * the hash handle and the hash object's memory. The constructor opens the provider, sizes the
 * object from BCRYPT_OBJECT_LENGTH and creates the hash, and throws when any step fails. update
 * feeds bytes in pieces and finish writes the 32-byte result, each returning false on failure.
 */
#include "platform/win32/bcrypt_hash.hpp"

#include "core/error.hpp"

#include <algorithm>

namespace vuz::win32 {

BcryptSha256::BcryptSha256(const std::string_view* hmac_secret) {
    // BCRYPT_ALG_HANDLE_HMAC_FLAG opens a keyed provider; without it, the secret passed below is
    // null with size 0.
    const ULONG flags = hmac_secret ? BCRYPT_ALG_HANDLE_HMAC_FLAG : 0;
    DWORD length = 0;
    ULONG got = 0;
    if (BCRYPT_SUCCESS(
            ::BCryptOpenAlgorithmProvider(&algorithm_, BCRYPT_SHA256_ALGORITHM, nullptr, flags)) &&
        BCRYPT_SUCCESS(::BCryptGetProperty(algorithm_, BCRYPT_OBJECT_LENGTH,
                                           reinterpret_cast<PUCHAR>(&length), sizeof length, &got,
                                           0))) {
        object_.resize(length);
        // const_cast fits the non-const PUCHAR parameter of BCryptCreateHash.
        PUCHAR secret = hmac_secret
                            ? reinterpret_cast<PUCHAR>(const_cast<char*>(hmac_secret->data()))
                            : nullptr;
        const ULONG secret_size = hmac_secret ? static_cast<ULONG>(hmac_secret->size()) : 0;
        if (BCRYPT_SUCCESS(::BCryptCreateHash(algorithm_, &hash_, object_.data(),
                                              static_cast<ULONG>(object_.size()), secret,
                                              secret_size, 0)))
            return;
        // hash_ is reset after a failed create, so only the provider is released before the throw.
        hash_ = nullptr;
    }
    // A throwing constructor runs no destructor, so the provider opened above is closed here.
    if (algorithm_)
        ::BCryptCloseAlgorithmProvider(algorithm_, 0);
    throw Error(hmac_secret ? "O sistema não oferece o cálculo HMAC-SHA-256"
                            : "O sistema não oferece o cálculo SHA-256");
}

BcryptSha256::~BcryptSha256() {
    if (hash_)
        ::BCryptDestroyHash(hash_);
    if (algorithm_)
        ::BCryptCloseAlgorithmProvider(algorithm_, 0);
}

bool BcryptSha256::update(const void* bytes, size_t size) {
    auto* at = static_cast<PUCHAR>(const_cast<void*>(bytes));
    // BCrypt takes at most 4 GiB a call.
    while (size > 0) {
        // At most 1 GiB goes in per call, under the ULONG limit: 3 GiB takes three calls.
        const ULONG n = static_cast<ULONG>(std::min<size_t>(size, 1u << 30));
        if (!BCRYPT_SUCCESS(::BCryptHashData(hash_, at, n, 0)))
            return false;
        at += n;
        size -= n;
    }
    return true;
}

bool BcryptSha256::finish(std::array<unsigned char, 32>& out) {
    // BCryptFinishHash needs the output size to equal the hash length, 32 for SHA-256.
    return BCRYPT_SUCCESS(::BCryptFinishHash(hash_, out.data(), static_cast<ULONG>(out.size()), 0));
}

} // namespace vuz::win32
