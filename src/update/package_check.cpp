/*
 * Checks a downloaded package in a fixed order and throws on the first failure. The file's size is
 * checked against the server's announcement, then its signature when release keys are set, then
 * its MZ and PE headers, then its embedded version against the published one, and last its SHA-256
 * against the checksum file. Each check that passes writes a line to the update log. Each failure
 * message starts with the same cancellation prefix and names the package. The signature comes
 * before any check that reads the package's contents.
 */
#include "update/package_check.hpp"

#include "core/error.hpp"
#include "core/utf8_path.hpp"
#include "log/update_log.hpp"
#include "platform/file_sha256.hpp"
#include "release/signed_file.hpp"
#include "version/file_version.hpp"
#include "version/version_number.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace vuz::update {

namespace {

const std::string kCancelled = "Atualização cancelada: ";

bool hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The "MZ" header, and the PE signature at the offset the header holds at 0x3C.
bool windows_program_image(const std::string& path) {
    std::ifstream in(utf8_path(path), std::ios::binary);
    std::array<unsigned char, 64> header{};
    // A file shorter than 64 bytes fails this read and is not taken for a program.
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size()))
        return false;
    if (header[0] != 'M' || header[1] != 'Z')
        return false;
    // The offset is little-endian. Bytes 80 00 00 00 give 0x80. The top byte is widened to 32 bits
    // before the shift, so that a value of 128 or more does not overflow an int.
    const uint32_t pe_offset = header[0x3C] | header[0x3D] << 8 | header[0x3E] << 16 |
                               static_cast<uint32_t>(header[0x3F]) << 24;
    std::array<char, 4> signature{};
    // An offset past the end of the file makes the next read fail, and the result is false.
    in.seekg(pe_offset);
    if (!in.read(signature.data(), signature.size()))
        return false;
    return signature == std::array<char, 4>{'P', 'E', '\0', '\0'};
}

} // namespace

// For example, "VOG.tmp" gives "VOG.tmp.sha256".
std::string checksum_file_name(const std::string& package_name) {
    return package_name + ".sha256";
}

std::optional<std::string> parse_sha256_file(std::string_view text) {
    // Fewer than 64 characters cannot hold a digest.
    if (text.size() < 64)
        return std::nullopt;
    std::string digest;
    for (std::size_t i = 0; i < 64; ++i) {
        const char c = text[i];
        if (!hex_digit(c))
            return std::nullopt;
        // Upper-case digits are lowered, so "AB…" and "ab…" give the same digest.
        digest += c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    // A 65th hex digit means the run is longer than a SHA-256 and is refused. A space or line end
    // after the 64 digits is accepted.
    if (text.size() > 64 && hex_digit(text[64]))
        return std::nullopt;
    return digest;
}

void verify_package(const PackageFacts& facts) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(utf8_path(facts.path), ec);
    if (ec)
        throw Error(kCancelled + "o pacote " + facts.package_name +
                    " não foi encontrado na pasta TEMP.");
    // A negative reported size skips this comparison. For example, 1000 bytes on disk against 1024
    // announced throws "(1000 de 1024 bytes)".
    if (facts.reported_size >= 0 && size != static_cast<uint64_t>(facts.reported_size))
        throw Error(kCancelled + "o pacote " + facts.package_name + " chegou incompleto (" +
                    std::to_string(size) + " de " + std::to_string(facts.reported_size) +
                    " bytes).");
    log::record(
        "Verificação do pacote: tamanho " + std::to_string(size) + " bytes" +
        (facts.reported_size >= 0 ? ", igual ao anunciado" : " (o servidor não o anunciou)"));
    if (facts.keys) {
        // Before anything reads what the package holds.
        if (auto problem = release::signature_problem(
                *facts.keys, facts.package_name,
                release::signed_file_digest(facts.package_name, facts.path), facts.signature,
                facts.signature_missing_reason))
            throw Error(kCancelled + "o pacote " + facts.package_name +
                        " foi recusado: " + *problem + ".");
        log::record("Assinatura conferida: " + facts.package_name);
    }
    if (!windows_program_image(facts.path))
        throw Error(kCancelled + "o pacote " + facts.package_name +
                    " não é um programa do Windows.");
    log::record("Verificação do pacote: cabeçalhos MZ e PE presentes");
    // With keys, a version of 0 or below means nothing ties the package to the published release,
    // so the package is refused instead of passing unpinned.
    if (facts.keys && facts.published_version <= 0)
        throw Error(kCancelled + "o pacote " + facts.package_name +
                    " não pode ser conferido: nenhum arquivo de versão assinado anunciou um "
                    "número.");
    if (facts.published_version > 0) {
        const std::string text = versaoarquivo(facts.path);
        int32_t version = 0;
        try {
            // Text that VersionNumber cannot read throws Error, which is turned into the message
            // that the package carries no version number.
            version = VersionNumber(text);
        } catch (const Error&) {
            throw Error(kCancelled + "o pacote " + facts.package_name +
                        " não traz um número de versão.");
        }
        // With keys only the published version itself is accepted. The version file
        // publishes a number, and versions are compared as numbers: the package's is shown
        // as one too, so that the two can be read side by side.
        if (facts.keys ? version != facts.published_version : version < facts.published_version)
            throw Error(kCancelled + "o pacote " + facts.package_name + " tem a versão " +
                        std::to_string(version) + ", " +
                        (facts.keys ? "não a publicada" : "anterior à publicada") + ", " +
                        std::to_string(facts.published_version) + ".");
        log::record("Verificação do pacote: versão " + std::to_string(version) + ", publicada " +
                    std::to_string(facts.published_version));
    }
    // The digest is compared only when a checksum file supplied one. Without it the package
    // passes, and the log records that the sum was not checked.
    if (facts.sha256 && platform::file_sha256(facts.path) != *facts.sha256)
        throw Error(kCancelled + "a soma SHA-256 do pacote " + facts.package_name +
                    " não confere com a do arquivo " + checksum_file_name(facts.package_name) +
                    ".");
    log::record(facts.sha256 ? "Verificação do pacote: SHA-256 confere com " +
                                   checksum_file_name(facts.package_name)
                             : "Verificação do pacote: sem arquivo " +
                                   checksum_file_name(facts.package_name) + ", soma não conferida");
}

} // namespace vuz::update
