#pragma once
// The update behind "Atualizar": download, database step, swap script, close. The session
// owns the FTP client and the database connection for the program's life, and reports
// everything the user is to see through UpdateEvents.
#include "core/run_context.hpp"
#include "core/settings.hpp"
#include "database/erp_connection.hpp"
#include "net/ftp_client.hpp"
#include "platform/folder_lock.hpp"
#include "platform/shared_folder_lock.hpp"
#include "release/release_keys.hpp"
#include "update/package_check.hpp"
#include "update/package_download.hpp"
#include "update/swap_journal.hpp"
#include "update/update_events.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vuz::update {

class UpdateSession {
  public:
    // The FTP session's state and transfer figures go to `events` from now on, also those of
    // a disconnect outside a run; `events` must outlive the session.
    explicit UpdateSession(UpdateEvents& events,
                           std::unique_ptr<db::ErpDatabase> database = db::make_erp_database());
    ~UpdateSession();
    UpdateSession(const UpdateSession&) = delete;
    UpdateSession& operator=(const UpdateSession&) = delete;

    // The whole run. `exe_path` is the updater's own full path. Catches nothing: a failure
    // stops the run where it happened and travels out, the connection left as it was.
    void run_update(const RunContext& ctx, const Settings& settings, const std::string& exe_path);

    // Log in, list, checksum file, size, get, disconnect. Catches nothing.
    DownloadedPackage download_package(const RunContext& ctx, const Settings& settings);

    // Opens the ERP's database and, when its tag is not exactly ctx.BaseTag, runs the
    // script. False when the script did not complete; its message has been reported.
    bool update_database(const RunContext& ctx, const Settings& settings);

    // How long the database step waits while another station runs the version's script
    // before it gives up, changing nothing (30 minutes unless set).
    void set_script_lock_wait(std::chrono::milliseconds limit) { script_lock_wait_ = limit; }

    // The most a package may have (kPackageSizeLimit unless set).
    void set_package_size_limit(int64_t limit) { package_size_limit_ = limit; }

    // Ends the FTP session when it is open ("Fechar").
    void disconnect();

    net::FtpClient& ftp() { return ftp_; }
    db::ErpDatabase& database() { return *database_; }

  private:
    // Tries the delta from the installed version, then the compressed package, each verified
    // and rebuilt into `destination`; the package's size as SIZE gave it (-1 for none) when
    // one of them served, nothing when the package itself is to be fetched. Every way given up
    // is logged with its cause. Catches everything but a failure to ask the package's size.
    std::optional<int64_t> fetch_smaller_package(const RunContext& ctx,
                                                 const release::ReleaseKeys* keys,
                                                 const std::string& sha256,
                                                 const std::string& destination);

    // The package from the shared folder when it is there and verifies; else downloaded, by
    // this station or, when another one is at it, by that one for both. Nothing when the
    // program is to end while waiting for the other station.
    std::optional<DownloadedPackage> bring_package(const RunContext& ctx, const Settings& settings,
                                                   const PackageFacts& facts);
    // The release's package copied from the shared folder into `destination` and verified;
    // nothing (and the cause logged) when it is not there or fails a check.
    std::optional<DownloadedPackage> take_shared_package(const RunContext& ctx,
                                                         const PackageFacts& facts,
                                                         const std::string& destination);
    // Leaves a package this station downloaded and verified for the others. Failures are
    // logged only.
    void publish_shared_package(const RunContext& ctx, const PackageFacts& facts);

    UpdateEvents& events_;
    net::FtpClient ftp_;
    std::unique_ptr<db::ErpDatabase> database_;
    std::chrono::milliseconds script_lock_wait_ = std::chrono::minutes(30);
    int64_t package_size_limit_ = kPackageSizeLimit;
    // Held from "Atualizar" on; the swap script keeps it until it ends.
    platform::FolderLock folder_lock_;
    // The release's folder in the shared folder; empty when it is not used.
    std::string shared_folder_;
    std::string shared_refused_; // the shared package last refused, by size and time
    bool shared_without_keys_logged_ = false;
    // Held by the station downloading the release for the others, from its look in the folder
    // until it has published there or given up.
    platform::SharedFolderLock shared_lock_;
    std::function<void(int64_t)> shared_progress_;
};

} // namespace vuz::update
