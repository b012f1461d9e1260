#pragma once
// The package's signature, published as PackageName + ".sig" beside it on the FTP server.
#include "net/ftp_client.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace vuz::update {

// A signature is well under 100 bytes: a file past this is none, and is not written to TEMP.
inline constexpr int64_t kSignatureFileCap = 4 * 1024;

// Fetches PackageName + ".sig" through the open connection into `scratch_path`, returns its
// bytes (at most release::kSignatureFileLimit + 1 of them) and removes the file. Nothing when
// the server has no such file (550). Throws vuz::Error when the file is larger than
// kSignatureFileCap or the transfer fails otherwise.
std::optional<std::string> fetch_package_signature(net::FtpClient& ftpupdate,
                                                   const std::string& package_name,
                                                   const std::string& scratch_path);

} // namespace vuz::update
