#pragma once
// What the update run tells whoever shows it: the run's steps, the FTP session's state and
// transfer figures, and everything the database step reports. The run calls these in the
// order things happen; nothing here knows whether or how they are shown.
#include "database/database_events.hpp"
#include "net/ftp_client.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace vuz::update {

// The transfer size after a size query the server did not answer with a size.
inline constexpr uint32_t kUnknownPackageSize = 0xFFFFFFFFu;

class UpdateEvents : public db::DatabaseEvents {
  public:
    // "Atualizar" has begun; nothing has been checked or written yet.
    virtual void run_started() = 0;
    // The FTP session's state (net::FtpStatus), with the library's text for states that have
    // none of their own.
    virtual void status(int state, const std::string& text) = 0;
    // The listing of the server's folder.
    virtual void listing(std::vector<std::string> lines) = 0;
    // The package size the transfer figures count with, as the server's unsigned 32-bit
    // figure: 0 before the download, then the size announced or kUnknownPackageSize.
    virtual void transfer_size(uint32_t size) = 0;
    // While the package arrives: its bytes so far, a resumed part included.
    virtual void transfer_progress(int64_t received) = 0;
    // A transfer ended (also one the server refused or that broke off).
    virtual void transfer_ended(net::WorkMode mode) = 0;
    // Once a package of unknown size stopped arriving (also when it broke off): the bytes it
    // left in the file.
    virtual void bytes_written(uint64_t bytes) = 0;
    // A delta or a compressed package is being made into the package (a long local step).
    virtual void rebuilding_package() = 0;
    // The package is being copied from the shared folder; its figures follow as a transfer's.
    virtual void copying_from_shared_folder() = 0;
    // Another station is downloading the release into the shared folder (true) and this one
    // waits for it, or the wait is over (false).
    virtual void waiting_for_shared_download(bool waiting) = 0;
    // The program is to close: the swap script carries on alone.
    virtual void close() = 0;
};

} // namespace vuz::update
