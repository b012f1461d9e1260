/*
 * The updater's main window. It answers the callbacks of the version check, the update session and
 * the database routines by changing memos, labels, the status bar or the gauge, and its buttons
 * start those routines. FormCreate fills the run context and checks the updater's own version.
 * FormShow runs the published-version check, and BitBtn1 runs the update through the session,
 * which owns the database connection the database helpers are given. The script reaches atualizabd
 * through MemoVersaoSite, which version_file and script fill. Waits pump the message loop so that
 * clicks are still answered.
 */
#include "form/updater_form.hpp"

#include "log/update_log.hpp"
#include "platform/locale_grouping.hpp"
#include "platform/module_path.hpp"
#include "release/release_keys.hpp"
#include "startup/fill_run_context.hpp"
#include "startup/start_log.hpp"
#include "update/grouped_number.hpp"
#include "version/file_version.hpp"
#include "version/self_check.hpp"
#include "version/update_check.hpp"

#include <chrono>
#include <thread>

namespace vuz {

Tfrmproutupdate::Tfrmproutupdate(WindowApplication& app, Settings settings,
                                 std::vector<std::string> arguments, std::string exe_path)
    : app_(app), settings_(std::move(settings)), arguments_(std::move(arguments)),
      exe_path_(std::move(exe_path)), session_(*this) {}

Tfrmproutupdate::~Tfrmproutupdate() = default;

void Tfrmproutupdate::FormCreate() {
    {
        // StartLog is scoped to this block and is destroyed as soon as the context has been
        // filled.
        StartLog start(ctx_, arguments_, exe_path_);
        fill_run_context(ctx_, settings_.UpdateSite, arguments_, exe_path_,
                         platform::path_separator());
    }
    // Whether this run verifies what it fetches. Unreadable keys were refused before the window.
    try {
        // A failure to describe the keys is only logged; start-up continues.
        log::record(release::release_keys_log_line(settings_));
    } catch (const std::exception& e) {
        log::record(e.what());
    }
    const std::string folder = ctx_.AppFolder;
    // The folder is copied into the lambda, so the callable does not read ctx_ when the check
    // calls it.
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
    // The message is shown first, then the program is asked to end.
    app_.Mensagem("a", message, "OK", "");
    app_.Terminate();
}

void Tfrmproutupdate::FormShow() {
    BitBtn2Click();
}

// Label2 turns red when the updater's folder has a blank; line 1 of Memo1 goes and the memo
// shows, whatever the outcome of the check.
void Tfrmproutupdate::BitBtn2Click() {
    // A BlankPos above zero means a blank was found in the updater's folder.
    if (ctx_.BlankPos > 0)
        window_.Label2.set_font_color(Color::Red);
    verificaversao();
    window_.Memo1.delete_first_line();
    window_.Memo1.set_visible(true);
    window_.focus_first_enabled();
}

void Tfrmproutupdate::verificaversao() {
    version::check_published_version(
        ctx_, settings_, [this] { app_.ProcessMessages(); }, *this);
}

// Each body is read into an empty memo: left below an earlier failed body, its line 1 would
// be an old line, and the notes shown would mix two files.
void Tfrmproutupdate::version_file_received(const std::string& body) {
    window_.Memo1.clear_lines();
    window_.Memo1.add_line(body);
}

// Only BitBtn1 is enabled for a newer version; the check button is disabled after either outcome.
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
    // A run that ends without the swap leaves the window open: it must not go on asking the
    // user to wait. A run that swaps, or ends the program, closes the window as it is.
    const auto stopped = [this] {
        if (!app_.QuitPending() && !app_.Terminated())
            window_.Label2.set_text(kRunStoppedText);
    };
    try {
        // stopped() runs both when the run returns and when it throws, and the exception is passed
        // on.
        session_.run_update(ctx_, settings_, exe_path_);
    } catch (...) {
        stopped();
        throw;
    }
    stopped();
}

void Tfrmproutupdate::bfecharClick() {
    log::record("Fechar: o programa termina");
    log::set_outcome("pedido pelo usuário (Fechar)");
    // The session disconnects before the window closes.
    session_.disconnect();
    close_window();
}

void Tfrmproutupdate::conectar() {
    session_.download_package(ctx_, settings_);
}

void Tfrmproutupdate::ConexaoFB() {
    db::open_erp_database(session_.database(), ctx_, settings_, *this);
}

std::string Tfrmproutupdate::lerregistro() {
    return db::read_database_tag(session_.database());
}

bool Tfrmproutupdate::baixascriptbd() {
    return db::run_database_script(session_.database(), ctx_, settings_, *this);
}

bool Tfrmproutupdate::atualizabd() {
    // The script's lines are read from MemoVersaoSite, where the script callback placed them.
    return db::apply_database_script(session_.database(), window_.MemoVersaoSite.lines().Lines(),
                                     ctx_.BaseTag, *this);
}

void Tfrmproutupdate::executaSQL(const std::string& SQLText) {
    db::run_statement(session_.database(), SQLText);
}

void Tfrmproutupdate::ftpupdateStatus(int status, const std::string& status_text) {
    // Codes not listed here show the text the transfer component gives.
    switch (status) {
    case net::hsResolving:
        window_.StatusBar1.set_text("Resolvendo..");
        break;
    case net::hsConnecting:
        window_.StatusBar1.set_text("Conectando..");
        break;
    case net::hsConnected:
        window_.StatusBar1.set_text("Conectado ao Servidor FTP! Aguarde..");
        break;
    case net::hsDisconnecting:
        window_.StatusBar1.set_text("Desconectando..");
        break;
    case net::hsDisconnected:
        window_.StatusBar1.set_text("Desconectado!");
        // The gauge is set to full on disconnect, whatever the counted bytes.
        window_.Gauge1.set_progress(100);
        break;
    case net::ftpTransfer:
        window_.StatusBar1.set_text("Transferindo..");
        break;
    case net::ftpReady:
        window_.StatusBar1.set_text("Lendo...");
        break;
    case net::ftpAborted:
        window_.StatusBar1.set_text("Abortado!");
        break;
    default:
        window_.StatusBar1.set_text(status_text);
        break;
    }
}

void Tfrmproutupdate::ftpupdateWorkEnd(net::WorkMode mode) {
    window_.lblstatus.set_text(mode == net::WorkMode::Read ? "Download!!" : "Upload!!");
    // With no size from the server the count would be 4294967295 bytes, which is no size at
    // all; the download reports the bytes it actually wrote instead, once the transfer ends.
    if (window_.BytesToTransfer == update::kUnknownPackageSize)
        return;
    window_.lblcontador.set_text(
        update::transferred_text(window_.BytesToTransfer, platform::thousands_separator()));
}

void Tfrmproutupdate::ftpupdateWork(int64_t received) {
    const std::string separator = platform::thousands_separator();
    window_.lblcontador.set_text(
        update::transferred_text(static_cast<uint64_t>(received), separator));
    // Because of the zero check, the division below never divides by zero.
    const uint32_t size = window_.BytesToTransfer;
    if (size == 0 || size == update::kUnknownPackageSize)
        return; // without a size the gauge stays as it is
    // For example, 250 bytes of 1,000 give 25; 1,500 of 1,000 give 150, capped at 100. The gauge
    // is redrawn only when the percentage changes.
    const uint64_t share = static_cast<uint64_t>(received) * 100 / size;
    const int percent = static_cast<int>(share > 100 ? 100 : share);
    if (percent != window_.Gauge1.progress())
        window_.Gauge1.set_progress(percent);
}

void Tfrmproutupdate::run_started() {
    window_.BitBtn1.set_enabled(false);
    window_.Memo1.set_visible(false);
    window_.Label2.set_text("Por favor Aguarde o processo terminar...");
}

void Tfrmproutupdate::listing(std::vector<std::string> lines) {
    window_.Memo1.assign_lines(std::move(lines));
}

void Tfrmproutupdate::bytes_written(uint64_t bytes) {
    window_.lblcontador.set_text(update::transferred_text(bytes, platform::thousands_separator()));
}

void Tfrmproutupdate::rebuilding_package() {
    window_.StatusBar1.set_text("Montando a nova versão do programa...");
}

void Tfrmproutupdate::copying_from_shared_folder() {
    window_.StatusBar1.set_text("Copiando da pasta compartilhada...");
}

void Tfrmproutupdate::waiting_for_shared_download(bool waiting) {
    window_.Label2.set_text(waiting ? "Aguardando outra estação baixar a atualização..."
                                    : "Por favor Aguarde o processo terminar...");
}

void Tfrmproutupdate::database_unreachable(const std::string& notice) {
    app_.ShowAttention(notice);
    app_.Terminate();
}

void Tfrmproutupdate::version_file(const std::string& text) {
    window_.MemoVersaoSite.add_line(text);
}

void Tfrmproutupdate::script(const std::vector<std::string>& lines) {
    // An empty list clears the memo; any other list replaces its lines.
    if (lines.empty())
        window_.MemoVersaoSite.clear_lines();
    else
        window_.MemoVersaoSite.assign_lines(lines);
}

void Tfrmproutupdate::block(const std::vector<std::string>& lines) {
    if (lines.empty())
        window_.Memo2.clear_lines();
    else
        window_.Memo2.assign_lines(lines);
}

void Tfrmproutupdate::message(const std::string& text) {
    app_.ShowMessage(text);
}

void Tfrmproutupdate::pause(int ms) {
    // This sleeps without pumping messages, unlike wait_pumped.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Tfrmproutupdate::pump() {
    app_.ProcessMessages();
}

void Tfrmproutupdate::waiting_for_other_station(bool waiting) {
    window_.Label2.set_text(
        waiting ? "Aguardando outra estação terminar a atualização do banco de dados..."
                : "Por favor Aguarde o processo terminar...");
}

// Returns false as soon as the application is terminated and true once the time has passed; for
// example, 100 ms takes about four 25 ms slices.
bool Tfrmproutupdate::wait_pumped(int ms) {
    // Slices short enough that a click is answered at once, as during a network wait.
    constexpr auto slice = std::chrono::milliseconds(25);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (true) {
        app_.ProcessMessages();
        if (app_.Terminated())
            return false;
        if (std::chrono::steady_clock::now() >= end)
            return true;
        std::this_thread::sleep_for(slice);
    }
}

void Tfrmproutupdate::press(Control& button) {
    // A disabled or hidden button is ignored; any other control besides the three buttons only
    // takes the focus.
    if (!button.enabled() || !button.visible())
        return;
    window_.set_focus(&button);
    // The handler is passed to app_.Dispatch instead of being called here.
    if (&button == &window_.BitBtn1)
        app_.Dispatch([this] { BitBtn1Click(); });
    else if (&button == &window_.BitBtn2)
        app_.Dispatch([this] { BitBtn2Click(); });
    else if (&button == &window_.bfechar)
        app_.Dispatch([this] { bfecharClick(); });
}

void Tfrmproutupdate::key_enter() {
    // Enter presses whichever control has the focus, if any.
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
