#pragma once
// Records what an FTP client reports, in order: its states as numbers and "end" for each
// end-of-transfer event (with the read direction), as the window would see them.
#include "net/ftp_client.hpp"

#include <string>
#include <vector>

namespace vuz::test {

struct FtpRecorder {
    std::vector<std::string> events;
    explicit FtpRecorder(vuz::net::FtpClient& client);
    // The events since the last call, joined by blanks ("1 2 7").
    std::string take();
};

} // namespace vuz::test
