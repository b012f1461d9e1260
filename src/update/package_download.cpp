/*
 * Runs one download of the update package over a fresh FTP connection. Timeouts and data mode come
 * from the settings, the directory listing goes to the events, and then the checksum and, when
 * release keys are set, the signature are fetched. With a digest in hand, fetch_smaller_package
 * may rebuild the package from a delta or compressed file. Otherwise transfer_file brings the
 * whole package into TEMP. ftp_, events_ and package_size_limit_ are the session state the steps
 * share.
 */
#include "core/error.hpp"
#include "core/text.hpp"
#include "core/utf8_path.hpp"
#include "log/update_log.hpp"
#include "release/release_keys.hpp"
#include "update/download_log.hpp"
#include "update/package_checksum.hpp"
#include "update/package_signature.hpp"
#include "update/package_transfer.hpp"
#include "update/package_ways.hpp"
#include "update/update_session.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace vuz::update {

namespace {

// Active, and any value outside the three cases, falls through to a plain active data connection.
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

    DownloadLog download_log(settings, ctx, destination, ftpupdate);
    ftpupdate.Limits.reply = settings.NetworkTimeout;
    ftpupdate.Limits.rate_window = settings.NetworkTimeout;
    ftpupdate.Connect({settings.FtpHost, settings.FtpPort},
                      {settings.FtpUser, settings.FtpPassword}, ftp_options(settings.FtpMode));

    std::vector<std::string> listing;
    ftpupdate.List(listing);
    events_.listing(std::move(listing));

    // Before the package, so that the package's figures are the last ones shown.
    DownloadedPackage result;
    result.sha256 = fetch_package_checksum(ftpupdate, ctx.PackageName, destination + ".sha256");
    // A ReleaseKeys setting made only of control characters or blanks counts as unset, so no
    // signature is asked for.
    if (!trim_ctl(settings.ReleaseKeys).empty())
        result.signature =
            fetch_package_signature(ftpupdate, ctx.PackageName, destination + ".sig");

    // A delta or the compressed package when one of them can be had and verified; the
    // package itself otherwise, as it always was.
    const auto keys = release::release_keys(settings);
    std::optional<int64_t> rebuilt;
    // A smaller way is tried only with a digest, because the rebuilt file is accepted only when
    // its SHA-256 matches this one.
    if (result.sha256)
        rebuilt = fetch_smaller_package(ctx, keys ? &*keys : nullptr, *result.sha256, destination);
    if (rebuilt) {
        result.reported_size = *rebuilt;
    } else {
        // The fallback: the whole package, resumable and bounded by the session's size limit.
        result.reported_size = transfer_file(ftpupdate, events_, ctx.PackageName, "pacote",
                                             destination, package_size_limit_);
        std::error_code ec;
        // The bytes actually on disk are logged beside the announced size; a file whose size
        // cannot be read is logged as 0 bytes.
        const auto moved = std::filesystem::file_size(utf8_path(destination), ec);
        log::record(way_line(PackageWay::Whole, ctx.LocalVersion,
                             ec ? 0 : static_cast<int64_t>(moved), result.reported_size));
    }

    ftpupdate.Disconnect();
    return result;
}

} // namespace vuz::update
