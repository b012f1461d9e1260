#pragma once
// The updater window Tfrmproutupdate: its model, the run context, the update session it owns
// and its event handlers. It is the one presenter: the subsystems below report through their
// events, and only the form turns those reports into the window's texts, states and boxes.
#include "core/run_context.hpp"
#include "core/settings.hpp"
#include "update/update_session.hpp"
#include "version/self_check.hpp"
#include "version/update_check.hpp"
#include "window/updater_window.hpp"
#include "window/window_application.hpp"

#include <functional>
#include <string>
#include <vector>

namespace vuz {

// Label2 once an update run has stopped short of the swap, the window still open.
inline constexpr const char* kRunStoppedText = "A atualização foi interrompida.";

class Tfrmproutupdate : public MainForm,
                        public update::UpdateEvents,
                        private WindowInput,
                        private version::CheckEvents,
                        private version::SelfCheckEvents {
  public:
    // `arguments` are the program's arguments after its name; `exe_path` is its full path.
    Tfrmproutupdate(WindowApplication& app, Settings settings, std::vector<std::string> arguments,
                    std::string exe_path);
    ~Tfrmproutupdate() override;

    UpdaterWindow& window() override { return window_; }
    WindowInput& input() override { return *this; }
    RunContext& context() { return ctx_; }

    void FormCreate();
    void FormShow() override;
    void BitBtn1Click();
    void BitBtn2Click();
    void bfecharClick();

    // Fetches the version file and shows the outcome: the texts, Memo1 and the buttons, or
    // the "erro..." box.
    void verificaversao();
    // The self-check; `own_version_text` reads the updater's own version. When a newer
    // updater is published, shows where to fetch it and requests the end of the program.
    void verificaatualizador(const std::function<std::string()>& own_version_text);

    // The steps of "Atualizar", each showing on the window what it reports. Each catches
    // nothing unless said otherwise.
    void conectar();
    // Opens the ERP's database; on failure the "Atenção" box, the end of the program and the
    // error raised.
    void ConexaoFB();
    std::string lerregistro();
    // Fetches and runs the database script; shows "erro... CONTATE" when it did not complete.
    bool baixascriptbd();
    // Runs the script held in the hidden memo MemoVersaoSite.
    bool atualizabd();
    void executaSQL(const std::string& SQLText);

    // The FTP component's handlers.
    void ftpupdateStatus(int status, const std::string& status_text);
    void ftpupdateWorkEnd(net::WorkMode mode);
    // While the package arrives: the count so far and, with a known size, the gauge's share.
    void ftpupdateWork(int64_t received);

    // What the update run reports, shown on the window.
    void run_started() override;
    void status(int state, const std::string& text) override { ftpupdateStatus(state, text); }
    void listing(std::vector<std::string> lines) override;
    void transfer_size(uint32_t size) override { window_.BytesToTransfer = size; }
    void transfer_progress(int64_t received) override { ftpupdateWork(received); }
    void transfer_ended(net::WorkMode mode) override { ftpupdateWorkEnd(mode); }
    void bytes_written(uint64_t bytes) override;
    void rebuilding_package() override;
    void copying_from_shared_folder() override;
    void waiting_for_shared_download(bool waiting) override;
    void close() override { bfecharClick(); }
    void database_unreachable(const std::string& notice) override;
    void version_file(const std::string& text) override;
    void script(const std::vector<std::string>& lines) override;
    void block(const std::vector<std::string>& lines) override;
    void statement(db::StatementOutcome) override {}
    void message(const std::string& text) override;
    void pause(int ms) override;
    void pump() override;
    void waiting_for_other_station(bool waiting) override;
    bool wait_pumped(int ms) override;

  private:
    void press(Control& button) override;
    void key_enter() override;
    void key_escape() override {}
    void focus(Control& button) override;
    void close_window() override;

    void version_file_received(const std::string& body) override;
    void version_compared(int32_t published, bool newer) override;
    void check_failed() override;
    void updater_version_file_received(const std::string& body) override;
    void updater_outdated(const std::string& message) override;

    WindowApplication& app_;
    Settings settings_;
    std::vector<std::string> arguments_;
    std::string exe_path_;
    UpdaterWindow window_;
    RunContext ctx_;
    // Declared last: its FTP client still reports to the window while it goes away.
    update::UpdateSession session_;
};

} // namespace vuz
