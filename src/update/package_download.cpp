#include "core/text.hpp"
#include "core/utf8_path.hpp"
#include "update/download_log.hpp"
#include "update/package_checksum.hpp"
#include "update/package_signature.hpp"
#include "update/resume_record.hpp"
#include "update/update_session.hpp"

#include <filesystem>
#include <system_error>
#include <vector>

namespace vuz::update {

namespace {

// When the server gave no size, the figures report the bytes the transfer actually wrote,
// also when it broke off.
class WrittenSizeReport {
  public:
    WrittenSizeReport(UpdateEvents& events, std::string path)
        : events_(events), path_(std::move(path)) {}
    WrittenSizeReport(const WrittenSizeReport&) = delete;
    WrittenSizeReport& operator=(const WrittenSizeReport&) = delete;
    ~WrittenSizeReport() {
        std::error_code ec;
        const auto size = std::filesystem::file_size(utf8_path(path_), ec);
        if (ec)
            return;
        try {
            events_.bytes_written(size);
        } catch (...) {
            // Only the report is lost; the transfer's own outcome is what counts.
        }
    }

  private:
    UpdateEvents& events_;
    std::string path_;
};

net::FtpConnectOptions ftp_options(FtpModeSetting mode) {
    switch (mode) {
    case FtpModeSetting::Passive:
        return {net::FtpDataMode::Passive};
    case FtpModeSetting::Auto:
        return {net::FtpDataMode::ActiveThenPassive};
    case FtpModeSetting::Active:
        break;
    }
    return {net::FtpDataMode::Active};
}

} // namespace

DownloadedPackage UpdateSession::download_package(const RunContext& ctx, const Settings& settings) {
    net::FtpClient& ftpupdate = ftp_;
    const std::string destination = package_destination(ctx);
    const std::string record_path = resume_record_path(destination);

    DownloadLog download_log(settings, ctx, destination, ftpupdate);
    ftpupdate.Connect({settings.FtpHost, settings.FtpPort},
                      {settings.FtpUser, settings.FtpPassword}, ftp_options(settings.FtpMode));

    std::vector<std::string> listing;
    ftpupdate.List(listing);
    events_.listing(std::move(listing));

    // Before the package, so that the package's figures are the last ones shown.
    DownloadedPackage result;
    result.sha256 = fetch_package_checksum(ftpupdate, ctx.PackageName, destination + ".sha256");
    if (!trim_ctl(settings.ReleaseKeys).empty())
        result.signature =
            fetch_package_signature(ftpupdate, ctx.PackageName, destination + ".sig");

    const int64_t size = ftpupdate.Size(ctx.PackageName);
    events_.transfer_size(static_cast<uint32_t>(static_cast<uint64_t>(size)));
    DownloadLog::announced(size);
    result.reported_size = size;

    if (size < 0) {
        // Without a size nothing tells a partial file from a whole one: no resume.
        remove_resume_record(record_path);
        WrittenSizeReport report(events_, destination);
        ftpupdate.Get(ctx.PackageName, destination);
    } else {
        const std::string modified = ftpupdate.ModificationTime(ctx.PackageName);
        std::error_code ec;
        const auto partial = std::filesystem::file_size(utf8_path(destination), ec);
        const int64_t offset =
            resume_offset(read_resume_record(record_path), ec ? 0 : static_cast<int64_t>(partial),
                          size, modified);
        write_resume_record(record_path, ResumeRecord{size, modified});
        ftpupdate.Get(ctx.PackageName, destination, offset);
        // The file is whole: nothing is left to resume.
        remove_resume_record(record_path);
    }

    ftpupdate.Disconnect();
    return result;
}

} // namespace vuz::update
