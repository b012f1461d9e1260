#include "update/quiet_fetch.hpp"

#include "core/utf8_path.hpp"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace vuz::update {

namespace {

// Removes the scratch file however the fetch ends.
class ScratchFile {
  public:
    explicit ScratchFile(std::string path) : path_(std::move(path)) {}
    ~ScratchFile() {
        std::error_code ignored;
        std::filesystem::remove(utf8_path(path_), ignored);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

  private:
    std::string path_;
};

// These files are our own checks, not part of the transfer the window reports: their
// transfer states and figures stay off it. The connection's own states still reach it, so a
// connection that ends meanwhile (the server closes it, or "Fechar" is pressed) shows as
// ended, as it would during the package's transfer.
class QuietTransfer {
  public:
    explicit QuietTransfer(net::FtpClient& ftp)
        : ftp_(ftp), status_(std::move(ftp.OnStatus)), work_end_(std::move(ftp.OnWorkEnd)),
          work_(std::move(ftp.OnWork)) {
        ftp_.OnStatus = [this](int status, const std::string& text) {
            if (status == net::ftpTransfer || status == net::ftpReady || status == net::ftpAborted)
                return;
            if (status_)
                status_(status, text);
        };
        ftp_.OnWorkEnd = nullptr;
        ftp_.OnWork = nullptr;
    }
    ~QuietTransfer() {
        ftp_.OnStatus = std::move(status_);
        ftp_.OnWorkEnd = std::move(work_end_);
        ftp_.OnWork = std::move(work_);
    }
    QuietTransfer(const QuietTransfer&) = delete;
    QuietTransfer& operator=(const QuietTransfer&) = delete;

  private:
    net::FtpClient& ftp_;
    decltype(net::FtpClient::OnStatus) status_;
    decltype(net::FtpClient::OnWorkEnd) work_end_;
    decltype(net::FtpClient::OnWork) work_;
};

} // namespace

std::optional<std::string> fetch_quietly(net::FtpClient& ftpupdate, const std::string& name,
                                         const std::string& scratch_path, std::size_t limit,
                                         int64_t file_cap) {
    ScratchFile scratch(scratch_path);
    try {
        QuietTransfer quiet(ftpupdate);
        ftpupdate.Get(name, scratch_path, 0, file_cap);
    } catch (const net::FtpReplyError& e) {
        if (e.code == 550)
            return std::nullopt;
        throw;
    }
    // A bounded read keeps a huge file from filling memory.
    std::string head(limit + 1, '\0');
    std::ifstream in(utf8_path(scratch_path), std::ios::binary);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head;
}

} // namespace vuz::update
