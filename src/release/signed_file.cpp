/*
 * Computes the digest a release signature covers, which is the name, a line feed and the content,
 * either from memory or by streaming a file. It also checks a fetched signature against the
 * release keys. signature_problem gives the first reason a signature fails, checked in a fixed
 * order, and require_signature throws that reason as a refusal.
 */
#include "release/signed_file.hpp"

#include "core/error.hpp"
#include "core/utf8_path.hpp"

#include <array>
#include <fstream>

namespace vuz::release {

std::string signature_file_name(const std::string& name) {
    return name + ".sig";
}

platform::Sha256Digest signed_digest(const std::string& name, std::string_view bytes) {
    platform::Sha256 hash;
    // This must match signed_file_digest byte for byte, or a signature made over a file would not
    // verify for the same bytes held in memory.
    hash.update(name);
    hash.update("\n");
    hash.update(bytes);
    return hash.finish();
}

platform::Sha256Digest signed_file_digest(const std::string& name, const std::string& path) {
    std::ifstream in(utf8_path(path), std::ios::binary);
    if (!in)
        throw Error("Não foi possível ler o arquivo \"" + path + "\"");
    platform::Sha256 hash;
    hash.update(name);
    hash.update("\n");
    std::array<char, 64 * 1024> buffer;
    // The last read comes up short and sets failbit, but gcount still holds its bytes, so they are
    // hashed before the loop ends: 70000 bytes are hashed as 65536 and then 4464.
    while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0)
        hash.update({buffer.data(), static_cast<std::size_t>(in.gcount())});
    // End of file also sets failbit, so only badbit marks a read that failed.
    if (in.bad())
        throw Error("Não foi possível ler o arquivo \"" + path + "\"");
    return hash.finish();
}

Error refusal(const std::string& name, const std::string& reason) {
    return Error("Arquivo " + name + " recusado: " + reason);
}

std::optional<std::string> signature_problem(const ReleaseKeys& keys, const std::string& name,
                                             const platform::Sha256Digest& digest,
                                             const std::optional<std::string>& signature,
                                             const std::string& missing_reason) {
    const std::string sig_name = signature_file_name(name);
    // The checks run in this order: absent, empty, oversized, then the keys. Only a signature of 1
    // to kSignatureFileLimit bytes reaches verification.
    if (!signature)
        return "a assinatura " + sig_name + " não foi encontrada" +
               (missing_reason.empty() ? "" : " (" + missing_reason + ")");
    if (signature->empty())
        return "a assinatura " + sig_name + " está vazia";
    if (signature->size() > kSignatureFileLimit)
        return "o arquivo " + sig_name + " tem mais de " + std::to_string(kSignatureFileLimit) +
               " bytes";
    if (!keys.verify(digest, *signature))
        return "a assinatura " + sig_name + " não confere com nenhuma chave de ReleaseKeys";
    return std::nullopt;
}

void require_signature(const ReleaseKeys& keys, const std::string& name,
                       const platform::Sha256Digest& digest,
                       const std::optional<std::string>& signature,
                       const std::string& missing_reason) {
    if (auto problem = signature_problem(keys, name, digest, signature, missing_reason))
        throw refusal(name, *problem);
}

} // namespace vuz::release
