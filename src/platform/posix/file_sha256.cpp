/*
 * Hashes a file with SHA-256 by streaming it through Sha256 in 64 KiB chunks, and returns the
 * digest as lowercase hex. An open or read failure throws Error naming the path.
 */
#include "platform/file_sha256.hpp"

#include "core/error.hpp"
#include "platform/sha256.hpp"

#include <array>
#include <cstdio>
#include <memory>

namespace vuz::platform {

namespace {

struct FileCloser {
    // The unique_ptr closes the file on every exit, including both throws.
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

std::string file_sha256(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw Error("Não foi possível ler o arquivo \"" + path + "\"");
    Sha256 hash;
    std::array<char, 64 * 1024> buffer;
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0)
        hash.update({buffer.data(), n});
    // fread returns zero both at end of file and on error, so ferror tells the two apart.
    if (std::ferror(file.get()))
        throw Error("Não foi possível ler o arquivo \"" + path + "\"");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // Two digits per byte, high nibble first, so 0x3A gives "3a" and the 32-byte digest gives 64
    // characters.
    for (unsigned char b : hash.finish()) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

} // namespace vuz::platform
