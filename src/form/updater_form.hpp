#pragma once
// The updater window Tfrmproutupdate: its model, the run context, the components it owns
// and its event handlers.
#include "startup/run_context.hpp"
#include "core/settings.hpp"
#include "version/self_check.hpp"
#include "version/update_check.hpp"
#include "window/updater_window.hpp"
#include "window/window_application.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vuz {

namespace net {
class FtpClient;
}
namespace db {
class ErpDatabase;
}

// The presenter: the only code that writes the window's controls and opens its boxes. Each
// handler delegates the work to the subsystem that owns it and shows what that reports.
class Tfrmproutupdate : public MainForm,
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
    std::unique_ptr<net::FtpClient> ftpupdate_;
    std::unique_ptr<db::ErpDatabase> database_;
};

} // namespace vuz
