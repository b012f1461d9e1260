#pragma once
// The updater window Tfrmproutupdate: its model, the run context, the components it owns
// and its event handlers.
#include "app/run_context.hpp"
#include "core/settings.hpp"
#include "window/updater_window.hpp"
#include "window/window_application.hpp"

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

class Tfrmproutupdate : public MainForm, private WindowInput {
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

  private:
    void press(Control& button) override;
    void key_enter() override;
    void key_escape() override {}
    void focus(Control& button) override;
    void close_window() override;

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
