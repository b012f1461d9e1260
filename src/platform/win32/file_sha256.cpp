/*
 * Hashes a whole file with SHA-256 through BcryptSha256, reading it in 64 KiB chunks, and returns
 * the digest as 64 lowercase hex characters.
 */
#include "platform/file_sha256.hpp"

#include "core/error.hpp"
#include "platform/win32/bcrypt_hash.hpp"
#include "platform/win32/file_handle.hpp"
#include "platform/win32/wide_text.hpp"

#include <array>
#include <vector>
#include <windows.h>

namespace vuz::platform {

std::string file_sha256(const std::string& path) {
    // One error serves every failure: open, read, update and finish all report the file as
    // unreadable.
    const Error unreadable("Não foi possível ler o arquivo \"" + path + "\"");
    // Only read sharing is granted, so nobody can open the file for writing while it is being
    // hashed.
    win32::FileHandle file(::CreateFileW(win32::to_wide(path).c_str(), GENERIC_READ,
                                         FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE)
        throw unreadable;
    win32::BcryptSha256 hash;
    std::vector<unsigned char> buffer(64 * 1024);
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr))
            throw unreadable;
        // A successful read of zero bytes is the end of the file.
        if (n == 0)
            break;
        if (!hash.update(buffer.data(), n))
            throw unreadable;
    }
    std::array<unsigned char, 32> digest{};
    if (!hash.finish(digest))
        throw unreadable;
    // Each byte becomes two digits, high nibble first: 0xA5 gives "a5".
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

} // namespace vuz::platform
