/*
 * Publishes and checks the zstd-compressed forms of an update package: one whole compressed
 * package plus one patch per previous program, each patch made against that program's bytes and
 * named by its version number. read_previous_programs turns --previous paths into numbered
 * programs; publish_compressed writes, signs and reads back each file in the FTP folder and
 * removes stale patches; print_compressed reports the result. On the verify side, fetch_compressed
 * downloads the listed files with their signatures, and check_compressed verifies each against the
 * keys and the package.
 */
#include "publish/compressed_files.hpp"

#include "core/error.hpp"
#include "core/utf8_path.hpp"
#include "net/ftp_client.hpp"
#include "publish/published_files.hpp"
#include "release/signed_file.hpp"
#include "update/package_signature.hpp"
#include "version/file_version.hpp"
#include "version/version_number.hpp"

#include <algorithm>
#include <map>
#include <vector>

namespace vuz::publish {

namespace fs = std::filesystem;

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
        // The map keeps the first path with each number, so the error can name both programs.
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

// Package pkg.zip and number 1005 give pkg.zip.1005.zstpatch; patch_number reads this back.
std::string patch_name(const std::string& package, int32_t number) {
    return package + "." + std::to_string(number) + ".zstpatch";
}

std::optional<int32_t> patch_number(const std::string& package, const std::string& name) {
    const std::string prefix = package + ".";
    const std::string suffix = ".zstpatch";
    // At least one character must lie between the prefix and the suffix.
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix))
        return std::nullopt;
    const std::string digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // At most nine digits keep std::stoi within int32, since 999999999 is below INT32_MAX.
    if (digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int32_t number = std::stoi(digits);
    // Only the name the publisher writes: no leading zeros.
    if (std::to_string(number) != digits)
        return std::nullopt;
    return number;
}

std::string size_share(uint64_t size, uint64_t package_size) {
    // One decimal, rounded, with the Brazilian comma.
    const uint64_t tenths = package_size == 0 ? 0 : (size * 1000 + package_size / 2) / package_size;
    return grouped_count(size) + " bytes, " + grouped_count(tenths / 10) + "," +
           std::to_string(tenths % 10) + "% do pacote";
}

PublishedCompressed publish_compressed(const SigningKey& key, const release::ReleaseKeys& keys,
                                       const fs::path& ftp, const std::string& package,
                                       const std::vector<PreviousProgram>& previous) {
    const std::string package_path = path_utf8(ftp / package);
    PublishedCompressed published;
    std::vector<CompressedFile>& files = published.files;
    // The whole compressed package comes first and has no number; patches follow in the order of
    // previous.
    files.push_back({compressed_name(package), path_utf8(ftp / compressed_name(package)), {}, {}});
    for (const PreviousProgram& program : previous)
        files.push_back({patch_name(package, program.number),
                         path_utf8(ftp / patch_name(package, program.number)),
                         program.number,
                         {}});

    // A patch left from an earlier release rebuilds that release's package, not this one.
    std::vector<fs::path> stale;
    // A patch and its .sig are matched through the same base name, so both are removed when the
    // patch is stale.
    for (const auto& entry : fs::directory_iterator(ftp)) {
        const std::string name = path_utf8(entry.path().filename());
        const std::string base =
            name.ends_with(".sig") ? name.substr(0, name.size() - 4) : std::string(name);
        const auto number = patch_number(package, base);
        // A patch whose number is published again is kept, because it is rewritten below;
        // comparing optionals keeps the unnumbered package entry from matching any number.
        if (!number || std::any_of(files.begin(), files.end(),
                                   [&](const CompressedFile& f) { return f.number == number; }))
            continue;
        stale.push_back(entry.path());
    }
    // Sorted so the removals and their report come in name order, not directory order.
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
            // find_if cannot miss here: every numbered file was made from an entry of previous.
            reference = read_whole_file(program->path);
        }
        const std::string* prefix = file.number ? &reference : nullptr;
        // A null prefix compresses the package alone; a patch uses the previous program's bytes as
        // reference.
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
    // Shares are measured against the uncompressed package at package_path.
    const uint64_t package_size = fs::file_size(utf8_path(package_path));
    std::fprintf(out, "Tamanhos:\n  %s: %s bytes\n",
                 path_utf8(utf8_path(package_path).filename()).c_str(),
                 grouped_count(package_size).c_str());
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
        // Keeps only the whole compressed package and well-formed patch names of this package;
        // other listed files are not fetched.
        if (name == compressed_name(package) || file.number)
            files.push_back(file);
    }
    // Sorted by name so downloads and report lines come in a fixed order.
    std::sort(files.begin(), files.end(),
              [](const CompressedFile& a, const CompressedFile& b) { return a.name < b.name; });
    // zstd never makes a frame much larger than its content; more is not a compressed package.
    const int64_t cap =
        package_size < 0 ? -1 : package_size + package_size / 64 + int64_t{64} * 1024;
    for (CompressedFile& file : files) {
        ftp.Get(file.name, file.path, 0, cap);
        // The signature is only stored here; check_compressed verifies it later.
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
        // The whole package needs no reference and is compared directly with the package.
        if (!file.number) {
            check_decompresses_to(file.name, file.path, package_path);
            std::fprintf(out, "%s: assinatura conferida, descompactado é o pacote (%s)\n",
                         file.name.c_str(), share.c_str());
            continue;
        }
        const auto program = std::find_if(previous.begin(), previous.end(),
                                          [&](const auto& p) { return p.number == *file.number; });
        // Without the matching previous program, only the signature is checked, and the patch is
        // reported rather than failing the check.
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
