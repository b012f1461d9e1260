#pragma once
// Small files published beside the package on the FTP server (its checksum, its signature),
// fetched through the open connection without showing in the window.
#include "net/ftp_client.hpp"

#include <cstddef>
#include <optional>
#include <string>

namespace vuz::update {

// Fetches `name` into `scratch_path`, returns its first `limit` bytes (with `limit` + 1 read,
// so a caller can tell a longer file) and removes the file. Nothing when the server has no
// such file (550). Throws vuz::Error when the transfer fails otherwise, and net::FtpFileTooLarge
// when `file_cap` >= 0 and the file passes it (nothing beyond the cap is written). The
// transfer's states (an "Abortado!" for the usual 550 among them) and figures stay off the
// window; the connection's own states ("Desconectado!" when it ends meanwhile) do not.
std::optional<std::string> fetch_quietly(net::FtpClient& ftpupdate, const std::string& name,
                                         const std::string& scratch_path, std::size_t limit,
                                         int64_t file_cap = -1);

} // namespace vuz::update
