/*
 * Rebuilds a package from a single zstd frame, either a compressed package or a delta whose prefix
 * is the installed program. The source is read in pieces, the frame header is vetted on the first
 * piece before anything is decoded, and each decoded piece is counted against the cap, written and
 * hashed. The pump gets its turn about every 100 ms. Data before the frame's end or after it is
 * refused.
 */
#include "update/package_rebuild.hpp"

#include "core/error.hpp"
#include "core/utf8_path.hpp"
#include "platform/output_file.hpp"
#include "platform/sha256.hpp"
#include "update/package_download.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

// The frame header's reader is in the library's advanced part; the decoder is the same one.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

namespace vuz::update {

namespace {

// The window's turn comes this often while a frame is decoded, as while bytes arrive.
constexpr auto kPumpInterval = std::chrono::milliseconds(100);

// Deleter for the decoder context, so it is freed on every throw path of rebuild_package.
struct DCtxFree {
    void operator()(ZSTD_DCtx* dctx) const { ZSTD_freeDCtx(dctx); }
};

// Gives the smallest log with 2^log >= n, stopping at 63. For example, n = 0 or 1 gives 0, n = 5
// gives 3, and n = 2^27 gives 27.
int ceil_log2(uint64_t n) {
    int log = 0;
    while (log < 63 && (uint64_t{1} << log) < n)
        ++log;
    return log;
}

// Writes the high nibble first, in lower case, with two characters per byte.
std::string hex(const platform::Sha256Digest& digest) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

// The installed program whole: the decoder reads it as the frame's prefix. A file past any
// package's size is no program of the ERP.
std::string read_reference(const std::string& path) {
    // The size is checked before the buffer is allocated, so an oversized file is never read into
    // memory.
    std::error_code ec;
    const auto size = std::filesystem::file_size(utf8_path(path), ec);
    if (ec)
        throw Error("o programa instalado não pôde ser lido (" + path + ")");
    if (size > static_cast<uint64_t>(kPackageSizeLimit))
        throw Error("o programa instalado passa do limite de um pacote");
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::ifstream in(utf8_path(path), std::ios::binary);
    // A short read catches a file that shrank since its size was taken, and a byte left after the
    // read catches one that grew.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) ||
        in.peek() != std::char_traits<char>::eof())
        throw Error("o programa instalado mudou enquanto era lido (" + path + ")");
    return bytes;
}

// Vets the frame header from the first piece read. ZSTD_getFrameHeader returns a positive count
// when it needs more bytes, so a first piece shorter than the header is refused like a missing
// frame. Skippable frames, dictionary frames and frames whose window or announced content exceeds
// the limits all throw before decoding starts.
void check_frame_header(const char* data, std::size_t size, int window_log_max, int64_t cap) {
    ZSTD_frameHeader header{};
    const size_t ret = ZSTD_getFrameHeader(&header, data, size);
    if (ZSTD_isError(ret) || ret != 0)
        throw Error("o arquivo não começa com um quadro zstd");
    if (header.frameType != ZSTD_frame)
        throw Error("o arquivo começa com um quadro zstd que não traz dados");
    if (header.dictID != 0)
        throw Error("o quadro zstd pede um dicionário");
    if (ceil_log2(header.windowSize) > window_log_max)
        throw Error("o quadro zstd pede uma janela de " + std::to_string(header.windowSize) +
                    " bytes, acima do limite de 2^" + std::to_string(window_log_max));
    if (header.frameContentSize != ZSTD_CONTENTSIZE_UNKNOWN &&
        header.frameContentSize > static_cast<unsigned long long>(cap))
        throw Error("o quadro zstd anuncia " + std::to_string(header.frameContentSize) +
                    " bytes, mais que os " + std::to_string(cap) + " do pacote");
}

} // namespace

// For example, a 100 MiB reference and a 150 MiB package need 250 MiB, so the log is 28 (2^28 =
// 256 MiB) and the limit is min(31, max(27, 28)) = 28. A negative package size counts as 0.
int window_log_limit(int64_t reference_size, int64_t package_size) {
    if (reference_size <= 0)
        return kCompressedWindowLogMax;
    const int needed = ceil_log2(static_cast<uint64_t>(reference_size) +
                                 static_cast<uint64_t>(std::max<int64_t>(package_size, 0)));
    return std::min(kPatchWindowLogMax, std::max(kCompressedWindowLogMax, needed));
}

std::string rebuild_package(const RebuildInput& input) {
    std::ifstream source(utf8_path(input.source), std::ios::binary);
    if (!source)
        throw Error("o arquivo baixado não pôde ser aberto (" + input.source + ")");
    // An empty reference path means a compressed package, so the decoder gets no prefix.
    const std::string reference = input.reference.empty() ? "" : read_reference(input.reference);
    const int window_log_max =
        window_log_limit(static_cast<int64_t>(reference.size()), input.output_cap);

    // Declared after `reference`, the context is destroyed first, so the prefix it points into
    // outlives it.
    std::unique_ptr<ZSTD_DCtx, DCtxFree> dctx(ZSTD_createDCtx());
    if (!dctx)
        throw Error("sem memória para o descompressor zstd");
    // The decoder gets the same limit, so it refuses larger windows as well as the header check.
    if (ZSTD_isError(ZSTD_DCtx_setParameter(dctx.get(), ZSTD_d_windowLogMax, window_log_max)))
        throw Error("o descompressor zstd recusou o limite de janela");
    if (!reference.empty() &&
        ZSTD_isError(ZSTD_DCtx_refPrefix(dctx.get(), reference.data(), reference.size())))
        throw Error("o descompressor zstd recusou o programa instalado como referência");

    auto out = platform::open_output_file(input.destination, platform::WriteMode::Truncate);
    if (!*out)
        throw Error("o arquivo " + input.destination + " não pôde ser criado");

    std::vector<char> in_piece(ZSTD_DStreamInSize());
    std::vector<char> out_piece(ZSTD_DStreamOutSize());
    platform::Sha256 digest;
    int64_t written = 0;
    bool header_checked = false;
    bool frame_ended = false;
    auto last_turn = std::chrono::steady_clock::now();

    // Each pass reads one input piece, and a read of 0 bytes means the end of the source file.
    while (!frame_ended) {
        source.read(in_piece.data(), static_cast<std::streamsize>(in_piece.size()));
        const auto got = static_cast<std::size_t>(source.gcount());
        if (got == 0)
            break;
        if (!header_checked) {
            // Only the first piece holds the header; it is checked before any byte reaches the
            // decoder.
            check_frame_header(in_piece.data(), got, window_log_max, input.output_cap);
            header_checked = true;
        }
        ZSTD_inBuffer in{in_piece.data(), got, 0};
        // A full output piece may leave bytes inside the decoder even when the input is spent.
        bool output_full = false;
        // Decoding goes on while input remains or while the last output piece came back full and
        // may have more behind it.
        while (in.pos < in.size || output_full) {
            // A frame that has already ended while input is still left means trailing data.
            if (frame_ended)
                throw Error("o arquivo continua depois do fim do quadro zstd");
            ZSTD_outBuffer piece{out_piece.data(), out_piece.size(), 0};
            const size_t ret = ZSTD_decompressStream(dctx.get(), &piece, &in);
            if (ZSTD_isError(ret))
                throw Error(std::string("o quadro zstd não pôde ser decodificado: ") +
                            ZSTD_getErrorName(ret));
            written += static_cast<int64_t>(piece.pos);
            // The piece that crosses the cap is counted but never written, so the destination
            // never holds more than the cap.
            if (written > input.output_cap)
                throw Error("o quadro zstd passa dos " + std::to_string(input.output_cap) +
                            " bytes do pacote");
            const std::string_view bytes(out_piece.data(), piece.pos);
            out->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (!*out)
                throw Error("o arquivo " + input.destination + " não pôde ser gravado");
            digest.update(bytes);
            output_full = piece.pos == piece.size;
            frame_ended = ret == 0;
            // At the frame's end nothing waits in the decoder, so a full last piece does not ask
            // for another pass.
            if (frame_ended && output_full)
                output_full = false;
            if (input.pump && std::chrono::steady_clock::now() - last_turn >= kPumpInterval) {
                input.pump();
                last_turn = std::chrono::steady_clock::now();
            }
        }
    }
    // A first read that returned nothing means the source was empty.
    if (!header_checked)
        throw Error("o arquivo está vazio");
    // The source ran out before the decoder reported the frame's end.
    if (!frame_ended)
        throw Error("o arquivo termina antes do fim do quadro zstd");
    // This catches trailing data that starts exactly at a piece boundary, past the end of the
    // frame.
    if (source.peek() != std::char_traits<char>::eof())
        throw Error("o arquivo continua depois do fim do quadro zstd");
    out->flush();
    if (!*out)
        throw Error("o arquivo " + input.destination + " não pôde ser gravado");
    // Releases the output file before the digest is returned and the caller renames the file.
    out.reset();
    return hex(digest.finish());
}

} // namespace vuz::update
