/*
 * Writes a package as a single zstd frame and later checks such a frame against the package it
 * must reproduce. compress_file streams the source through a compression context set to level 19
 * with long-distance matching, a pledged content size and a checksum; when a reference is given,
 * those bytes serve as a prefix and the frame becomes a patch. check_decompresses_to hashes the
 * package first, then decompresses the frame under the limit from window_log_limit, comparing the
 * declared size, the running output length and the SHA-256 of the output with the package. Both
 * sides size the window from the reference size plus the content size.
 */
#include "publish/zstd_frames.hpp"

#include "core/error.hpp"
#include "core/utf8_path.hpp"
#include "platform/sha256.hpp"
#include "release/signed_file.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>
#include <zstd.h>
#include <zstd_errors.h>

namespace vuz::publish {

namespace {

namespace fs = std::filesystem;

constexpr int kLevel = 19;

struct CompressContextFree {
    void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};
struct DecompressContextFree {
    void operator()(ZSTD_DCtx* c) const { ZSTD_freeDCtx(c); }
};

// zstd returns a size and an error code in the same value, and ZSTD_isError tells them apart. The
// error's name is appended to the caller's message.
void require_zstd(std::size_t code, const std::string& what) {
    if (ZSTD_isError(code))
        throw Error(what + ": " + ZSTD_getErrorName(code));
}

// Opens the file in binary mode, so no newline translation changes the bytes. Throws instead of
// handing back a stream that cannot be used.
std::ifstream open_for_reading(const std::string& path) {
    std::ifstream in(utf8_path(path), std::ios::binary);
    if (!in)
        throw Error("Não foi possível ler " + path);
    return in;
}

// Up to `buffer.size()` bytes; 0 at the end. Throws when the file cannot be read.
std::size_t read_piece(std::ifstream& in, std::vector<char>& buffer, const std::string& path) {
    // A short last read sets eof and fail but not bad, so only bad() counts as a failure. gcount
    // gives the bytes actually read, and the next call returns 0.
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    if (in.bad())
        throw Error("Não foi possível ler " + path);
    return static_cast<std::size_t>(in.gcount());
}

// Removes the file it names unless told it is complete: a compressed file cut short by a
// failure must not stay beside the package.
class PartialFile {
  public:
    explicit PartialFile(std::string path) : path_(std::move(path)) {}
    // Removal errors go into an error_code, so the destructor cannot throw, even while unwinding.
    ~PartialFile() {
        if (!complete_) {
            std::error_code ignored;
            fs::remove(utf8_path(path_), ignored);
        }
    }
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;
    void complete() { complete_ = true; }

  private:
    std::string path_;
    bool complete_ = false;
};

// Reads the file in 64 KiB pieces and returns its SHA-256. `size` is reset to 0 first, so it ends
// up as the exact byte count.
platform::Sha256Digest file_digest(const std::string& path, uint64_t& size) {
    std::ifstream in = open_for_reading(path);
    std::vector<char> buffer(64 * 1024);
    platform::Sha256 hash;
    size = 0;
    while (const std::size_t n = read_piece(in, buffer, path)) {
        hash.update({buffer.data(), n});
        size += n;
    }
    return hash.finish();
}

} // namespace

// Inserts from the rightmost group leftwards, so earlier indices stay valid. For 1234567, i=4
// gives "1234.567" and i=1 gives "1.234.567". Values of three digits or fewer stay as they are.
std::string grouped_count(uint64_t value) {
    std::string digits = std::to_string(value);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), ".");
    return digits;
}

// Doubles from 2^10 until the window reaches `bytes`. For 100,000,000, 2^26 is too small and 2^27
// = 134,217,728 covers it, so the result is 27. The stop at 63 keeps the shift below 64.
int window_log_covering(uint64_t bytes) {
    int log = 10;
    while (log < 63 && (uint64_t{1} << log) < bytes)
        ++log;
    return log;
}

// For a 200,000,000-byte reference plus a 300,000,000-byte package, the covering log is 29, which
// lies between 27 and 31, so the limit is 29.
int window_log_limit(std::optional<uint64_t> reference_size, uint64_t content_size) {
    if (!reference_size)
        return kCompressedWindowLog;
    return std::min(
        kPatchWindowLogLimit,
        std::max(kCompressedWindowLog, window_log_covering(*reference_size + content_size)));
}

void compress_file(const std::string& source, const std::string& destination,
                   const std::string* reference) {
    // Taken before reading and pledged to zstd. The loop compares it with the bytes actually read.
    const uint64_t size = fs::file_size(utf8_path(source));
    int window_log = kCompressedWindowLog;
    if (reference) {
        // The whole reference must stay inside the window while the package is matched to it.
        window_log = window_log_covering(reference->size() + size);
        if (window_log > kPatchWindowLogLimit)
            throw Error("O pacote e o programa anterior passam juntos de 2 GiB: não cabem numa "
                        "janela do zstd para " +
                        destination);
    }
    std::unique_ptr<ZSTD_CCtx, CompressContextFree> context(ZSTD_createCCtx());
    if (!context)
        throw Error("Não foi possível iniciar o zstd para " + destination);
    ZSTD_CCtx* c = context.get();
    const std::string what = "Não foi possível compactar " + destination;
    // All parameters must be set before the first compressStream2 call. The prefix applies to this
    // frame only, and zstd reads it from `reference`, which must stay alive until the frame ends.
    require_zstd(ZSTD_CCtx_setParameter(c, ZSTD_c_compressionLevel, kLevel), what);
    require_zstd(ZSTD_CCtx_setParameter(c, ZSTD_c_windowLog, window_log), what);
    require_zstd(ZSTD_CCtx_setParameter(c, ZSTD_c_enableLongDistanceMatching, 1), what);
    require_zstd(ZSTD_CCtx_setParameter(c, ZSTD_c_contentSizeFlag, 1), what);
    require_zstd(ZSTD_CCtx_setParameter(c, ZSTD_c_checksumFlag, 1), what);
    require_zstd(ZSTD_CCtx_setPledgedSrcSize(c, size), what);
    if (reference)
        require_zstd(ZSTD_CCtx_refPrefix(c, reference->data(), reference->size()), what);

    std::ifstream in = open_for_reading(source);
    // Declared before `out`, so on unwinding the stream is destroyed (closed) before the file is
    // removed.
    PartialFile partial(destination);
    std::ofstream out(utf8_path(destination), std::ios::binary | std::ios::trunc);
    if (!out)
        throw Error("Não foi possível escrever " + destination);
    std::vector<char> input(ZSTD_CStreamInSize());
    std::vector<char> output(ZSTD_CStreamOutSize());
    uint64_t read = 0;
    bool finished = false;
    // Each piece is fed with ZSTD_e_continue until it is consumed. The zero-length read after the
    // data is fed with ZSTD_e_end and flushed until compressStream2 returns 0.
    while (!finished) {
        const std::size_t n = read_piece(in, input, source);
        read += n;
        const bool last = n == 0;
        // Catches a source that grew or shrank after file_size was taken.
        if (last && read != size)
            throw Error("O pacote " + source + " mudou enquanto era compactado");
        ZSTD_inBuffer piece{input.data(), n, 0};
        const ZSTD_EndDirective mode = last ? ZSTD_e_end : ZSTD_e_continue;
        for (;;) {
            ZSTD_outBuffer buffer{output.data(), output.size(), 0};
            const std::size_t remaining = ZSTD_compressStream2(c, &buffer, &piece, mode);
            require_zstd(remaining, what);
            out.write(output.data(), static_cast<std::streamsize>(buffer.pos));
            if (last ? remaining == 0 : piece.pos == piece.size) {
                finished = last;
                break;
            }
        }
    }
    // Closing flushes the stream, and any failbit from an earlier write stays set, so one check
    // covers every write.
    out.close();
    if (!out)
        throw Error("Não foi possível escrever " + destination);
    // Marked complete only after a successful close, so any throw above leaves no file behind.
    partial.complete();
}

void check_decompresses_to(const std::string& name, const std::string& path,
                           const std::string& package_path, const std::string* reference) {
    uint64_t package_size = 0;
    // The package is hashed first: its size sets the window limit and is compared with the frame's
    // declared size.
    const platform::Sha256Digest expected = file_digest(package_path, package_size);
    std::unique_ptr<ZSTD_DCtx, DecompressContextFree> context(ZSTD_createDCtx());
    if (!context)
        throw Error("Não foi possível iniciar o zstd para " + name);
    ZSTD_DCtx* d = context.get();
    const int limit = window_log_limit(
        reference ? std::optional<uint64_t>(reference->size()) : std::nullopt, package_size);
    const std::string what = "Não foi possível descompactar " + name;
    // A frame asking for a window above the limit fails with windowTooLarge, which is reported
    // below with the limit.
    require_zstd(ZSTD_DCtx_setParameter(d, ZSTD_d_windowLogMax, limit), what);
    if (reference)
        require_zstd(ZSTD_DCtx_refPrefix(d, reference->data(), reference->size()), what);

    std::ifstream in = open_for_reading(path);
    std::vector<char> input(ZSTD_DStreamInSize());
    std::vector<char> output(ZSTD_DStreamOutSize());
    platform::Sha256 hash;
    uint64_t written = 0;
    bool first = true;
    bool ended = false;
    while (const std::size_t n = read_piece(in, input, path)) {
        if (ended)
            throw release::refusal(name, "traz bytes depois do quadro zstd");
        if (first) {
            // The header sits at the start of the first piece. The declared size must match the
            // package before any decoding happens.
            const unsigned long long content = ZSTD_getFrameContentSize(input.data(), n);
            if (content == ZSTD_CONTENTSIZE_ERROR)
                throw release::refusal(name, "não é um quadro zstd");
            if (content == ZSTD_CONTENTSIZE_UNKNOWN)
                throw release::refusal(name, "o quadro zstd não traz o tamanho do conteúdo");
            if (content != package_size)
                throw release::refusal(name, "o quadro zstd traz " + grouped_count(content) +
                                                 " bytes, e o pacote tem " +
                                                 grouped_count(package_size));
            first = false;
        }
        ZSTD_inBuffer piece{input.data(), n, 0};
        // After the frame ends (result 0), any unconsumed input in this piece is trailing data. A
        // later non-empty read is caught by the check above.
        while (piece.pos < piece.size) {
            if (ended)
                throw release::refusal(name, "traz bytes depois do quadro zstd");
            ZSTD_outBuffer buffer{output.data(), output.size(), 0};
            const std::size_t result = ZSTD_decompressStream(d, &buffer, &piece);
            if (ZSTD_isError(result)) {
                if (ZSTD_getErrorCode(result) == ZSTD_error_frameParameter_windowTooLarge)
                    throw release::refusal(name, "o quadro zstd pede uma janela acima de 2^" +
                                                     std::to_string(limit) + " bytes");
                throw release::refusal(name, std::string("não se descompacta (") +
                                                 ZSTD_getErrorName(result) + ")");
            }
            written += buffer.pos;
            // Checked after every output, so a frame that produces too much stops early instead of
            // being hashed to the end.
            if (written > package_size)
                throw release::refusal(name, "descompactado passa do tamanho do pacote");
            hash.update({output.data(), buffer.pos});
            ended = result == 0;
        }
        // The last output of a frame may still sit in the decoder once the input is used up.
        for (;;) {
            if (ended)
                break;
            ZSTD_inBuffer none{input.data(), 0, 0};
            ZSTD_outBuffer buffer{output.data(), output.size(), 0};
            const std::size_t result = ZSTD_decompressStream(d, &buffer, &none);
            if (ZSTD_isError(result))
                throw release::refusal(name, std::string("não se descompacta (") +
                                                 ZSTD_getErrorName(result) + ")");
            written += buffer.pos;
            if (written > package_size)
                throw release::refusal(name, "descompactado passa do tamanho do pacote");
            hash.update({output.data(), buffer.pos});
            ended = result == 0;
            if (buffer.pos < buffer.size)
                break;
        }
    }
    // Still first here means the file had no bytes at all.
    if (first)
        throw release::refusal(name, "está vazio");
    // Input ran out before the decoder reported the frame complete.
    if (!ended)
        throw release::refusal(name, "o quadro zstd termina antes do fim");
    // A matching length is not enough; the digest must also equal the package's.
    if (written != package_size || hash.finish() != expected)
        throw release::refusal(name, "descompactado não dá os bytes do pacote");
}

} // namespace vuz::publish
