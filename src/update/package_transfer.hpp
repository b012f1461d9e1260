#pragma once
// One published file brought into TEMP through the open FTP session, as the package is: its
// size asked first and weighed against a limit, free space checked, the transfer bounded by
// the size and resumed from a partial file its record vouches for. The package uses it, and
// so do the smaller files that can stand in for the package.
#include "net/ftp_client.hpp"
#include "update/update_events.hpp"

#include <cstdint>
#include <string>

namespace vuz::update {

// "512 bytes", "16,0 KiB", "1,5 GiB": a size a user reads at a glance.
std::string readable_size(int64_t bytes);

// Refuses before anything is written when the disk holding `destination` lacks room for
// `needed` bytes. A disk whose free space cannot be read is left to the writing itself.
void require_free_space(const std::string& destination, int64_t needed);

// Gets `name` into `destination`, its figures reported to `events`. `noun` names the file in
// the messages ("pacote", "arquivo"). A size past `limit`, or bytes past the size announced
// (past `limit` when none was), throw vuz::Error with nothing of the file kept; a transfer
// that breaks off keeps its part and record for the next run. Returns SIZE's answer (-1 when
// the server gave none).
int64_t transfer_file(net::FtpClient& ftp, UpdateEvents& events, const std::string& name,
                      const std::string& noun, const std::string& destination, int64_t limit);

} // namespace vuz::update
