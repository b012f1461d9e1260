#include "platform/file_sha256.hpp"

#include "core/error.hpp"
#include "platform/win32/wide_text.hpp"

#include <array>
#include <vector>
// bcrypt.h takes its basic types from windows.h: it must come first.
#include <windows.h>
// After windows.h, whose types it uses.
#include <bcrypt.h>

#include <bcrypt.h>

namespace vuz::platform {

namespace {

class FileHandle {
  public:
    explicit FileHandle(HANDLE h) : h_(h) {}
    ~FileHandle() {
        if (h_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(h_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return h_; }

  private:
    HANDLE h_;
};

class HashAlgorithm {
  public:
    HashAlgorithm() {
        if (!BCRYPT_SUCCESS(
                ::BCryptOpenAlgorithmProvider(&h_, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
            h_ = nullptr;
    }
    ~HashAlgorithm() {
        if (h_)
            ::BCryptCloseAlgorithmProvider(h_, 0);
    }
    HashAlgorithm(const HashAlgorithm&) = delete;
    HashAlgorithm& operator=(const HashAlgorithm&) = delete;
    BCRYPT_ALG_HANDLE get() const { return h_; }

  private:
    BCRYPT_ALG_HANDLE h_ = nullptr;
};

class Hash {
  public:
    explicit Hash(BCRYPT_ALG_HANDLE alg) {
        if (!BCRYPT_SUCCESS(::BCryptCreateHash(alg, &h_, nullptr, 0, nullptr, 0, 0)))
            h_ = nullptr;
    }
    ~Hash() {
        if (h_)
            ::BCryptDestroyHash(h_);
    }
    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;
    BCRYPT_HASH_HANDLE get() const { return h_; }

  private:
    BCRYPT_HASH_HANDLE h_ = nullptr;
};

} // namespace

std::string file_sha256(const std::string& path) {
    const Error unreadable("Não foi possível ler o arquivo \"" + path + "\"");
    FileHandle file(::CreateFileW(win32::to_wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE)
        throw unreadable;
    HashAlgorithm alg;
    if (!alg.get())
        throw Error("O sistema não oferece o cálculo SHA-256");
    Hash hash(alg.get());
    if (!hash.get())
        throw Error("O sistema não oferece o cálculo SHA-256");
    std::vector<unsigned char> buffer(64 * 1024);
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr))
            throw unreadable;
        if (n == 0)
            break;
        if (!BCRYPT_SUCCESS(::BCryptHashData(hash.get(), buffer.data(), n, 0)))
            throw unreadable;
    }
    std::array<unsigned char, 32> digest{};
    if (!BCRYPT_SUCCESS(::BCryptFinishHash(hash.get(), digest.data(), digest.size(), 0)))
        throw unreadable;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

} // namespace vuz::platform
