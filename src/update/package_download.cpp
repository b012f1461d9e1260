#include "update/package_download.hpp"

#include "platform/locale_grouping.hpp"
#include "update/grouped_number.hpp"
#include "update/package_checksum.hpp"
#include "update/utf8_path.hpp"

#include <filesystem>
#include <system_error>
#include <vector>

namespace vuz::update {

namespace {

// When the server gave no size, the end-of-transfer texts show the bytes the transfer
// actually wrote, also when it broke off.
class WrittenSizeDisplay {
  public:
    WrittenSizeDisplay(UpdaterWindow& window, std::string path)
        : window_(window), path_(std::move(path)) {}
    WrittenSizeDisplay(const WrittenSizeDisplay&) = delete;
    WrittenSizeDisplay& operator=(const WrittenSizeDisplay&) = delete;
    ~WrittenSizeDisplay() {
        std::error_code ec;
        const auto size = std::filesystem::file_size(utf8_path(path_), ec);
        if (ec)
            return;
        try {
            window_.lblcontador.set_text(transferred_text(size, platform::thousands_separator()));
        } catch (...) {
            // Only the display is lost; the transfer's own outcome is what counts.
        }
    }

  private:
    UpdaterWindow& window_;
    std::string path_;
};

} // namespace

DownloadedPackage conectar(UpdaterWindow& window, const RunContext& ctx, const Settings& settings,
                           net::FtpClient& ftpupdate) {
    const std::string destination = package_destination(ctx);

    ftpupdate.Host = settings.FtpHost;
    ftpupdate.Port = settings.FtpPort;
    ftpupdate.Username = settings.FtpUser;
    ftpupdate.Password = settings.FtpPassword;
    const char passive_switch = 'N';
    ftpupdate.Passive = passive_switch == 'S';

    ftpupdate.Connect();

    std::vector<std::string> listing;
    ftpupdate.List(listing);
    window.Memo1.assign_lines(std::move(listing));

    // Before the package, so that the package's figures are the last ones shown.
    DownloadedPackage result;
    result.sha256 = fetch_package_checksum(ftpupdate, ctx.PackageName, destination + ".sha256");

    const int64_t size = ftpupdate.Size(ctx.PackageName);
    window.BytesToTransfer = static_cast<uint32_t>(static_cast<uint64_t>(size));
    result.reported_size = size;

    if (size < 0) {
        WrittenSizeDisplay display(window, destination);
        ftpupdate.Get(ctx.PackageName, destination);
    } else {
        ftpupdate.Get(ctx.PackageName, destination);
    }

    ftpupdate.Disconnect();
    return result;
}

} // namespace vuz::update
