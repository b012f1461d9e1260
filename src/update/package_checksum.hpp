#pragma once
// The optional checksum file published next to the package on the FTP server.
#include "net/ftp_client.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace vuz::update {

// A checksum file holds a digest and a name: anything past this is no checksum file, and
// is not written to TEMP.
inline constexpr int64_t kChecksumFileLimit = 4 * 1024;

// Fetches PackageName + ".sha256" through the open connection into `scratch_path`, reads
// its digest and removes the file. Nothing when the server has no such file (550): the
// package then goes unchecked. Throws vuz::Error when the file holds no digest, is larger
// than kChecksumFileLimit, or the transfer fails otherwise.
std::optional<std::string> fetch_package_checksum(net::FtpClient& ftpupdate,
                                                  const std::string& package_name,
                                                  const std::string& scratch_path);

} // namespace vuz::update
