#include "platform/sha256.hpp"

#include "core/error.hpp"

// bcrypt.h takes its basic types from windows.h: it must come first.
#include <windows.h>
// After windows.h, whose types it uses.
#include <bcrypt.h>

namespace vuz::platform {

struct Sha256::Impl {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    ~Impl() {
        if (hash)
            ::BCryptDestroyHash(hash);
        if (algorithm)
            ::BCryptCloseAlgorithmProvider(algorithm, 0);
    }
};

Sha256::Sha256() : impl_(std::make_unique<Impl>()) {
    if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&impl_->algorithm, BCRYPT_SHA256_ALGORITHM,
                                                      nullptr, 0)) ||
        !BCRYPT_SUCCESS(
            ::BCryptCreateHash(impl_->algorithm, &impl_->hash, nullptr, 0, nullptr, 0, 0)))
        throw Error("O sistema não oferece o cálculo SHA-256");
}

Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) {
    // BCrypt takes at most 4 GiB a call.
    while (!bytes.empty()) {
        const ULONG n = static_cast<ULONG>(std::min<size_t>(bytes.size(), 1u << 30));
        if (!BCRYPT_SUCCESS(::BCryptHashData(
                impl_->hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())), n, 0)))
            throw Error("O cálculo SHA-256 falhou");
        bytes.remove_prefix(n);
    }
}

Sha256Digest Sha256::finish() {
    Sha256Digest digest{};
    if (!BCRYPT_SUCCESS(::BCryptFinishHash(impl_->hash, digest.data(), digest.size(), 0)))
        throw Error("O cálculo SHA-256 falhou");
    return digest;
}

} // namespace vuz::platform
