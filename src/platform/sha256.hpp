#pragma once
// SHA-256 fed in pieces, computed by the system (Windows) or OpenSSL's libcrypto (Linux),
// never by code of our own. Feeding in pieces keeps memory flat whatever the input's size.
#include <array>
#include <memory>
#include <string_view>

namespace vuz::platform {

using Sha256Digest = std::array<unsigned char, 32>;

class Sha256 {
  public:
    // Throws vuz::Error when the system offers no SHA-256.
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::string_view bytes);
    // The digest of everything fed so far; call once, last.
    Sha256Digest finish();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vuz::platform
