#include "form/updater_form.hpp"

#include "app/start_log.hpp"
#include "database/erp_connection.hpp"
#include "log/update_log.hpp"
#include "net/ftp_client.hpp"
#include "platform/module_path.hpp"
#include "update/update_run.hpp"
#include "version/file_version.hpp"
#include "version/self_check.hpp"
#include "version/update_check.hpp"

#include <chrono>
#include <thread>

namespace vuz {

Tfrmproutupdate::Tfrmproutupdate(WindowApplication& app, Settings settings,
                                 std::vector<std::string> arguments, std::string exe_path)
    : app_(app), settings_(std::move(settings)), arguments_(std::move(arguments)),
      exe_path_(std::move(exe_path)) {
    ftpupdate_ = std::make_unique<net::FtpClient>([this] { app_.ProcessMessages(); });
    ftpupdate_->OnStatus = [this](int status, const std::string& text) {
        update::ftpupdateStatus(window_, status, text);
    };
    ftpupdate_->OnWorkEnd = [this](net::WorkMode mode) { update::ftpupdateWorkEnd(window_, mode); };
    ftpupdate_->OnWork = [this](int64_t received) { update::ftpupdateWork(window_, received); };
    database_ = db::make_erp_database();
}

Tfrmproutupdate::~Tfrmproutupdate() = default;

void Tfrmproutupdate::FormCreate() {
    {
        StartLog start(ctx_, arguments_, exe_path_);
        fill_run_context(ctx_, settings_.UpdateSite, arguments_, exe_path_,
                         platform::path_separator());
    }
    const std::string folder = ctx_.AppFolder;
    version::verificaatualizador(window_, settings_, app_,
                                 [folder] { return versaoatualizador(folder); });
}

void Tfrmproutupdate::FormShow() {
    BitBtn2Click();
}

void Tfrmproutupdate::BitBtn2Click() {
    version::BitBtn2Click(window_, ctx_, app_);
    window_.focus_first_enabled();
}

void Tfrmproutupdate::BitBtn1Click() {
    update::UpdateRunParts parts{
        window_,
        ctx_,
        settings_,
        app_,
        *ftpupdate_,
        *database_,
        exe_path_,
        [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); },
        [this] { bfecharClick(); }};
    update::BitBtn1Click(parts);
}

void Tfrmproutupdate::bfecharClick() {
    log::record("Fechar: o programa termina");
    log::set_outcome("pedido pelo usuário (Fechar)");
    if (ftpupdate_->Connected())
        ftpupdate_->Disconnect();
    close_window();
}

void Tfrmproutupdate::press(Control& button) {
    if (!button.enabled() || !button.visible())
        return;
    window_.set_focus(&button);
    if (&button == &window_.BitBtn1)
        app_.Dispatch([this] { BitBtn1Click(); });
    else if (&button == &window_.BitBtn2)
        app_.Dispatch([this] { BitBtn2Click(); });
    else if (&button == &window_.bfechar)
        app_.Dispatch([this] { bfecharClick(); });
}

void Tfrmproutupdate::key_enter() {
    if (Control* c = window_.focused())
        press(*c);
}

void Tfrmproutupdate::focus(Control& button) {
    if (button.enabled() && button.visible())
        window_.set_focus(&button);
}

// The main window has no closing handler: closing it requests the end of the program.
void Tfrmproutupdate::close_window() {
    app_.Terminate();
}

} // namespace vuz
