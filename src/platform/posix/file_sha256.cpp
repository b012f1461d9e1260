#include "platform/file_sha256.hpp"

#include "core/error.hpp"

#include <array>
#include <cstdio>
#include <memory>
#include <nettle/sha2.h>

namespace vuz::platform {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

std::string file_sha256(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw Error("Não foi possível ler o arquivo \"" + path + "\"");
    sha256_ctx ctx;
    sha256_init(&ctx);
    std::array<unsigned char, 64 * 1024> buffer;
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0)
        sha256_update(&ctx, n, buffer.data());
    if (std::ferror(file.get()))
        throw Error("Não foi possível ler o arquivo \"" + path + "\"");
    std::array<unsigned char, SHA256_DIGEST_SIZE> digest;
    sha256_digest(&ctx, digest.size(), digest.data());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

} // namespace vuz::platform
