#pragma once
// The signature of a published file: DER ECDSA-SHA256 over the file's name as the updater
// asks for it, a line feed, then the file's bytes, published as the name + ".sig" beside the
// file. Binding the name keeps a validly signed file from being served under another name.
#include "core/error.hpp"
#include "platform/sha256.hpp"
#include "release/release_keys.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vuz::release {

// A DER ECDSA P-256 signature is at most 72 bytes; anything much larger is no signature.
inline constexpr std::size_t kSignatureFileLimit = 1024;

// "vVUZure.ini.sig".
std::string signature_file_name(const std::string& name);

// The digest a signature covers, of bytes in memory.
platform::Sha256Digest signed_digest(const std::string& name, std::string_view bytes);

// The same of a file, read in pieces so memory does not grow with its size. Throws vuz::Error
// when the file cannot be read.
platform::Sha256Digest signed_file_digest(const std::string& name, const std::string& path);

// Why a file was refused, naming it: "Arquivo NAME recusado: REASON".
Error refusal(const std::string& name, const std::string& reason);

// Why `signature` does not do, or nothing when it verifies: see require_signature.
std::optional<std::string> signature_problem(const ReleaseKeys& keys, const std::string& name,
                                             const platform::Sha256Digest& digest,
                                             const std::optional<std::string>& signature,
                                             const std::string& missing_reason = {});

// Throws refusal(name, ...) unless `signature` (the .sig file's bytes; nothing when it could not
// be had, `missing_reason` saying why) verifies `digest` with one of `keys`.
void require_signature(const ReleaseKeys& keys, const std::string& name,
                       const platform::Sha256Digest& digest,
                       const std::optional<std::string>& signature,
                       const std::string& missing_reason = {});

} // namespace vuz::release
