#include "publish/compressed_files.hpp"

#include "core/error.hpp"
#include "core/utf8_path.hpp"
#include "net/ftp_client.hpp"
#include "platform/sha256.hpp"
#include "publish/published_files.hpp"
#include "release/signed_file.hpp"
#include "update/package_signature.hpp"
#include "version/file_version.hpp"
#include "version/version_number.hpp"

#include <algorithm>
#include <fstream>
#include <map>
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

void require_zstd(std::size_t code, const std::string& what) {
    if (ZSTD_isError(code))
        throw Error(what + ": " + ZSTD_getErrorName(code));
}

std::ifstream open_for_reading(const std::string& path) {
    std::ifstream in(utf8_path(path), std::ios::binary);
    if (!in)
        throw Error("Não foi possível ler " + path);
    return in;
}

// Up to `buffer.size()` bytes; 0 at the end. Throws when the file cannot be read.
std::size_t read_piece(std::ifstream& in, std::vector<char>& buffer, const std::string& path) {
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

std::string grouped(uint64_t value) {
    std::string digits = std::to_string(value);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), ".");
    return digits;
}

} // namespace

std::vector<PreviousProgram> read_previous_programs(const std::vector<std::string>& paths) {
    std::vector<PreviousProgram> programs;
    std::map<int32_t, std::string> seen;
    for (const std::string& path : paths) {
        PreviousProgram program;
        program.path = path;
        program.version_text = versaoarquivo(path);
        if (program.version_text.empty())
            throw Error("O programa anterior " + path +
                        " não é um programa do Windows com versão de arquivo");
        program.number = VersionNumber(program.version_text);
        if (program.number <= 0)
            throw Error("O programa anterior " + path + " tem a versão " + program.version_text +
                        ", que não dá um número de versão");
        const auto [it, added] = seen.emplace(program.number, path);
        if (!added)
            throw Error("Os programas anteriores " + it->second + " e " + path +
                        " têm o mesmo número de versão (" + std::to_string(program.number) +
                        "): o atualizador pede o patch só pelo número");
        programs.push_back(program);
    }
    return programs;
}

std::string compressed_name(const std::string& package) {
    return package + ".zst";
}

std::string patch_name(const std::string& package, int32_t number) {
    return package + "." + std::to_string(number) + ".zstpatch";
}

std::optional<int32_t> patch_number(const std::string& package, const std::string& name) {
    const std::string prefix = package + ".";
    const std::string suffix = ".zstpatch";
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix))
        return std::nullopt;
    const std::string digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int32_t number = std::stoi(digits);
    // Only the name the publisher writes: no leading zeros.
    if (std::to_string(number) != digits)
        return std::nullopt;
    return number;
}

int window_log_covering(uint64_t bytes) {
    int log = 10;
    while (log < 63 && (uint64_t{1} << log) < bytes)
        ++log;
    return log;
}

int window_log_limit(std::optional<uint64_t> reference_size, uint64_t content_size) {
    if (!reference_size)
        return kCompressedWindowLog;
    return std::min(
        kPatchWindowLogLimit,
        std::max(kCompressedWindowLog, window_log_covering(*reference_size + content_size)));
}

void compress_file(const std::string& source, const std::string& destination,
                   const std::string* reference) {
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
    require_zstd(ZSTD_CCtx_setParameter(c, ZSTD_c_compressionLevel, kLevel), what);
    require_zstd(ZSTD_CCtx_setParameter(c, ZSTD_c_windowLog, window_log), what);
    require_zstd(ZSTD_CCtx_setParameter(c, ZSTD_c_enableLongDistanceMatching, 1), what);
    require_zstd(ZSTD_CCtx_setParameter(c, ZSTD_c_contentSizeFlag, 1), what);
    require_zstd(ZSTD_CCtx_setParameter(c, ZSTD_c_checksumFlag, 1), what);
    require_zstd(ZSTD_CCtx_setPledgedSrcSize(c, size), what);
    if (reference)
        require_zstd(ZSTD_CCtx_refPrefix(c, reference->data(), reference->size()), what);

    std::ifstream in = open_for_reading(source);
    PartialFile partial(destination);
    std::ofstream out(utf8_path(destination), std::ios::binary | std::ios::trunc);
    if (!out)
        throw Error("Não foi possível escrever " + destination);
    std::vector<char> input(ZSTD_CStreamInSize());
    std::vector<char> output(ZSTD_CStreamOutSize());
    uint64_t read = 0;
    bool finished = false;
    while (!finished) {
        const std::size_t n = read_piece(in, input, source);
        read += n;
        const bool last = n == 0;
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
    out.close();
    if (!out)
        throw Error("Não foi possível escrever " + destination);
    partial.complete();
}

void check_decompresses_to(const std::string& name, const std::string& path,
                           const std::string& package_path, const std::string* reference) {
    uint64_t package_size = 0;
    const platform::Sha256Digest expected = file_digest(package_path, package_size);
    std::unique_ptr<ZSTD_DCtx, DecompressContextFree> context(ZSTD_createDCtx());
    if (!context)
        throw Error("Não foi possível iniciar o zstd para " + name);
    ZSTD_DCtx* d = context.get();
    const int limit = window_log_limit(
        reference ? std::optional<uint64_t>(reference->size()) : std::nullopt, package_size);
    const std::string what = "Não foi possível descompactar " + name;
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
            const unsigned long long content = ZSTD_getFrameContentSize(input.data(), n);
            if (content == ZSTD_CONTENTSIZE_ERROR)
                throw release::refusal(name, "não é um quadro zstd");
            if (content == ZSTD_CONTENTSIZE_UNKNOWN)
                throw release::refusal(name, "o quadro zstd não traz o tamanho do conteúdo");
            if (content != package_size)
                throw release::refusal(name, "o quadro zstd traz " + grouped(content) +
                                                 " bytes, e o pacote tem " + grouped(package_size));
            first = false;
        }
        ZSTD_inBuffer piece{input.data(), n, 0};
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
    if (first)
        throw release::refusal(name, "está vazio");
    if (!ended)
        throw release::refusal(name, "o quadro zstd termina antes do fim");
    if (written != package_size || hash.finish() != expected)
        throw release::refusal(name, "descompactado não dá os bytes do pacote");
}

std::string size_share(uint64_t size, uint64_t package_size) {
    // One decimal, rounded, with the Brazilian comma.
    const uint64_t tenths = package_size == 0 ? 0 : (size * 1000 + package_size / 2) / package_size;
    return grouped(size) + " bytes, " + grouped(tenths / 10) + "," + std::to_string(tenths % 10) +
           "% do pacote";
}

PublishedCompressed publish_compressed(const SigningKey& key, const release::ReleaseKeys& keys,
                                       const fs::path& ftp, const std::string& package,
                                       const std::vector<PreviousProgram>& previous) {
    const std::string package_path = path_utf8(ftp / package);
    PublishedCompressed published;
    std::vector<CompressedFile>& files = published.files;
    files.push_back({compressed_name(package), path_utf8(ftp / compressed_name(package)), {}, {}});
    for (const PreviousProgram& program : previous)
        files.push_back({patch_name(package, program.number),
                         path_utf8(ftp / patch_name(package, program.number)),
                         program.number,
                         {}});

    // A patch left from an earlier release rebuilds that release's package, not this one.
    std::vector<fs::path> stale;
    for (const auto& entry : fs::directory_iterator(ftp)) {
        const std::string name = path_utf8(entry.path().filename());
        const std::string base =
            name.ends_with(".sig") ? name.substr(0, name.size() - 4) : std::string(name);
        const auto number = patch_number(package, base);
        if (!number || std::any_of(files.begin(), files.end(),
                                   [&](const CompressedFile& f) { return f.number == number; }))
            continue;
        stale.push_back(entry.path());
    }
    std::sort(stale.begin(), stale.end());
    for (const fs::path& path : stale) {
        fs::remove(path);
        published.removed.push_back(path_utf8(path.filename()));
    }

    for (const CompressedFile& file : files) {
        std::string reference;
        if (file.number) {
            const auto program = std::find_if(previous.begin(), previous.end(), [&](const auto& p) {
                return p.number == *file.number;
            });
            reference = read_whole_file(program->path);
        }
        const std::string* prefix = file.number ? &reference : nullptr;
        compress_file(package_path, file.path, prefix);
        write_signature(key, file.name, file.path);
        // Read back as the updater will: the signature, then the bytes it rebuilds.
        release::require_signature(keys, file.name,
                                   release::signed_file_digest(file.name, file.path),
                                   read_whole_file(release::signature_file_name(file.path)));
        check_decompresses_to(file.name, file.path, package_path, prefix);
    }
    return published;
}

void print_compressed(std::FILE* out, const std::string& package_path,
                      const PublishedCompressed& published) {
    for (const CompressedFile& file : published.files)
        std::fprintf(out, "  ftp:  %s e %s.sig\n", file.path.c_str(), file.path.c_str());
    for (const std::string& name : published.removed)
        std::fprintf(out, "  removido: %s, de uma versão anterior\n", name.c_str());
    const uint64_t package_size = fs::file_size(utf8_path(package_path));
    std::fprintf(out, "Tamanhos:\n  %s: %s bytes\n",
                 path_utf8(utf8_path(package_path).filename()).c_str(),
                 grouped(package_size).c_str());
    for (const CompressedFile& file : published.files)
        std::fprintf(out, "  %s: %s\n", file.name.c_str(),
                     size_share(fs::file_size(utf8_path(file.path)), package_size).c_str());
}

std::vector<CompressedFile> fetch_compressed(net::FtpClient& ftp, const std::string& package,
                                             int64_t package_size, const fs::path& folder) {
    std::vector<std::string> listing;
    ftp.List(listing);
    std::vector<CompressedFile> files;
    for (const std::string& line : listing) {
        // The name is the listing line's last field.
        const auto blank = line.find_last_of(" \t");
        const std::string name = blank == std::string::npos ? line : line.substr(blank + 1);
        CompressedFile file{name, path_utf8(folder / name), patch_number(package, name), {}};
        if (name == compressed_name(package) || file.number)
            files.push_back(file);
    }
    std::sort(files.begin(), files.end(),
              [](const CompressedFile& a, const CompressedFile& b) { return a.name < b.name; });
    // zstd never makes a frame much larger than its content; more is not a compressed package.
    const int64_t cap =
        package_size < 0 ? -1 : package_size + package_size / 64 + int64_t{64} * 1024;
    for (CompressedFile& file : files) {
        ftp.Get(file.name, file.path, 0, cap);
        file.signature = update::fetch_package_signature(ftp, file.name,
                                                         release::signature_file_name(file.path));
    }
    return files;
}

void check_compressed(const release::ReleaseKeys& keys, const std::vector<CompressedFile>& files,
                      const std::string& package_path, const std::vector<PreviousProgram>& previous,
                      std::FILE* out) {
    const uint64_t package_size = fs::file_size(utf8_path(package_path));
    for (const CompressedFile& file : files) {
        release::require_signature(keys, file.name,
                                   release::signed_file_digest(file.name, file.path),
                                   file.signature, "o servidor FTP não a tem");
        const std::string share = size_share(fs::file_size(utf8_path(file.path)), package_size);
        if (!file.number) {
            check_decompresses_to(file.name, file.path, package_path);
            std::fprintf(out, "%s: assinatura conferida, descompactado é o pacote (%s)\n",
                         file.name.c_str(), share.c_str());
            continue;
        }
        const auto program = std::find_if(previous.begin(), previous.end(),
                                          [&](const auto& p) { return p.number == *file.number; });
        if (program == previous.end()) {
            std::fprintf(out,
                         "%s: assinatura conferida; não descompactado: falta --previous com o "
                         "programa da versão %d\n",
                         file.name.c_str(), *file.number);
            continue;
        }
        const std::string reference = read_whole_file(program->path);
        check_decompresses_to(file.name, file.path, package_path, &reference);
        std::fprintf(out, "%s: assinatura conferida, aplicado a %s dá o pacote (%s)\n",
                     file.name.c_str(), program->path.c_str(), share.c_str());
    }
}

} // namespace vuz::publish
