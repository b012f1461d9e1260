#pragma once
// The update run behind "Atualizar": download, database step, swap script, close.
#include "core/run_context.hpp"
#include "core/settings.hpp"
#include "database/erp_database.hpp"
#include "net/ftp_client.hpp"
#include "window/application.hpp"
#include "window/updater_window.hpp"

#include <functional>
#include <string>

namespace vuz::update {

// What the run needs of the window that owns it.
struct UpdateRunParts {
    UpdaterWindow& window;
    RunContext& ctx;
    const Settings& settings;
    Application& app;
    net::FtpClient& ftpupdate;
    db::ErpDatabase& database;
    std::string exe_path;                 // the updater's own full path
    std::function<void(int ms)> pause_ms; // Sleep; injectable so tests need not wait
    std::function<void()> bfecharClick;   // the window's close routine
};

// BitBtn1Click. Catches nothing: a failure stops the run and reaches the error box.
void BitBtn1Click(UpdateRunParts& parts);

// The status and end-of-transfer handlers the window binds to its FTP client.
void ftpupdateStatus(UpdaterWindow& window, int status, const std::string& status_text);
void ftpupdateWorkEnd(UpdaterWindow& window, net::WorkMode mode);
// While the package arrives: the count so far and, with a known size, the gauge's share.
void ftpupdateWork(UpdaterWindow& window, int64_t received);

} // namespace vuz::update
