#include "form/updater_form.hpp"

#include "startup/start_log.hpp"
#include "database/erp_connection.hpp"
#include "log/update_log.hpp"
#include "net/ftp_client.hpp"
#include "platform/module_path.hpp"
#include "update/update_run.hpp"
#include "version/file_version.hpp"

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
    verificaatualizador([folder] { return versaoatualizador(folder); });
}

void Tfrmproutupdate::verificaatualizador(const std::function<std::string()>& own_version_text) {
    version::check_updater_version(
        settings_, [this] { app_.ProcessMessages(); }, own_version_text, *this);
}

void Tfrmproutupdate::updater_version_file_received(const std::string& body) {
    window_.MemoVersaoSite.add_line(body);
}

void Tfrmproutupdate::updater_outdated(const std::string& message) {
    app_.Mensagem("a", message, "OK", "");
    app_.Terminate();
}

void Tfrmproutupdate::FormShow() {
    BitBtn2Click();
}

// Label2 turns red when the updater's folder has a blank; line 1 of Memo1 goes and the memo
// shows, whatever the outcome of the check.
void Tfrmproutupdate::BitBtn2Click() {
    if (ctx_.BlankPos > 0)
        window_.Label2.set_font_color(Color::Red);
    verificaversao();
    window_.Memo1.delete_first_line();
    window_.Memo1.set_visible(true);
    window_.focus_first_enabled();
}

void Tfrmproutupdate::verificaversao() {
    version::check_published_version(
        ctx_, [this] { app_.ProcessMessages(); }, *this);
}

// Each body is read into an empty memo: left below an earlier failed body, its line 1 would
// be an old line, and the notes shown would mix two files.
void Tfrmproutupdate::version_file_received(const std::string& body) {
    window_.Memo1.clear_lines();
    window_.Memo1.add_line(body);
}

void Tfrmproutupdate::version_compared(int32_t, bool newer) {
    if (newer) {
        window_.Label2.set_text(version::kNewerVersionText);
        window_.BitBtn1.set_enabled(true);
    } else {
        window_.Label2.set_text(version::kUpToDateText);
    }
    window_.BitBtn2.set_enabled(false);
}

void Tfrmproutupdate::check_failed() {
    app_.ShowMessage(version::kCheckFailedText);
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
    app_.CloseMainWindow();
}

} // namespace vuz
