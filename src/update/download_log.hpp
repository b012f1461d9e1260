#pragma once
// The download's lines in the update log: where from, every FTP reply that ends a step (its
// first lines), and on the way out the bytes written, the time and the speed, or that it
// failed.
#include "core/run_context.hpp"
#include "core/settings.hpp"
#include "net/ftp_client.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vuz::update {

// How many lines of one FTP reply go into the log; a longer reply adds its count.
inline constexpr std::size_t kLoggedReplyLines = 20;

class DownloadLog {
  public:
    DownloadLog(const Settings& settings, const RunContext& ctx, const std::string& destination,
                net::FtpClient& ftpupdate);
    ~DownloadLog();
    DownloadLog(const DownloadLog&) = delete;
    DownloadLog& operator=(const DownloadLog&) = delete;

    // The size the server announced; negative when it gave none.
    static void announced(int64_t size);

  private:
    std::string destination_;
    net::FtpClient& ftpupdate_;
    std::chrono::steady_clock::time_point started_;
    int exceptions_;
};

} // namespace vuz::update
