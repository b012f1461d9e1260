#pragma once
// A SHA-256 hash or HMAC of BCrypt, owning its provider, its hash and the hash object's
// memory. Windows Vista requires the caller to give BCryptCreateHash that memory (later
// systems allocate it themselves when given none), so it is always given, sized as the
// provider's BCRYPT_OBJECT_LENGTH says.
#include <array>
#include <string_view>
#include <vector>
// bcrypt.h takes its basic types from windows.h: it must come first.
#include <windows.h>
// After windows.h, whose types it uses.
#include <bcrypt.h>

namespace vuz::win32 {

class BcryptSha256 {
  public:
    // With a secret, the HMAC keyed with it. Throws vuz::Error when the system offers none.
    explicit BcryptSha256(const std::string_view* hmac_secret = nullptr);
    ~BcryptSha256();
    BcryptSha256(const BcryptSha256&) = delete;
    BcryptSha256& operator=(const BcryptSha256&) = delete;

    // False when the system failed; the result is then not to be used.
    bool update(const void* bytes, size_t size);
    bool finish(std::array<unsigned char, 32>& out);

  private:
    BCRYPT_ALG_HANDLE algorithm_ = nullptr;
    BCRYPT_HASH_HANDLE hash_ = nullptr;
    std::vector<UCHAR> object_;
};

} // namespace vuz::win32
