// A whole press of "Atualizar" against a real FTP server, timed from the press to the start
// of the swap script, with the peak memory of the process. bench/update-bench runs it beside
// curl's download plus a copy of the same file.
//   update_bench APP_FOLDER PORT USER   (password in VUZ_BENCH_FTP_PASSWORD)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/resource.h>

#include "core/error.hpp"
#include "database/erp_connection.hpp"
#include "update/update_run.hpp"

namespace {

class QuietApplication : public vuz::Application {
  public:
    const std::string& Title() const override { return title_; }
    void Terminate() override { terminated_ = true; }
    bool Terminated() const override { return terminated_; }
    void ProcessMessages() override {}
    void ShowMessage(const std::string& text) override { std::printf("box: %s\n", text.c_str()); }
    void ShowException(const std::string& m) override { std::printf("error: %s\n", m.c_str()); }
    void ShowAttention(const std::string& t) override { std::printf("attention: %s\n", t.c_str()); }
    uint16_t Mensagem(const std::string&, const std::string&, const std::string&,
                      const std::string&) override {
        return 1;
    }

  private:
    std::string title_ = "VOG erp - Atualizador do Sistema";
    bool terminated_ = false;
};

} // namespace

int main(int argc, char** argv) {
    const char* password = std::getenv("VUZ_BENCH_FTP_PASSWORD");
    if (argc != 4 || !password) {
        std::fprintf(stderr, "usage: update_bench APP_FOLDER PORT USER (VUZ_BENCH_FTP_PASSWORD)\n");
        return 2;
    }
    vuz::UpdaterWindow window;
    vuz::RunContext ctx;
    ctx.AppFolder = std::string(argv[1]) + "/";
    ctx.PackageName = "VOG.tmp";
    ctx.TargetExe = "Fiscal.exe"; // not the main program: no database step
    vuz::Settings settings;
    settings.FtpHost = "127.0.0.1";
    settings.FtpPort = static_cast<uint16_t>(std::atoi(argv[2]));
    settings.FtpUser = argv[3];
    settings.FtpPassword = password;
    QuietApplication app;
    vuz::net::FtpClient ftp([&app] { app.ProcessMessages(); });
    ftp.OnStatus = [&window](int s, const std::string& t) {
        vuz::update::ftpupdateStatus(window, s, t);
    };
    ftp.OnWorkEnd = [&window](vuz::net::WorkMode m) { vuz::update::ftpupdateWorkEnd(window, m); };
    auto database = vuz::db::make_erp_database();

    using clock = std::chrono::steady_clock;
    clock::time_point script_started;
    vuz::update::UpdateRunParts parts{window,   ctx,         settings, app, ftp, *database,
                                      argv[0], [&](int) { script_started = clock::now(); },
                                      [&] { app.Terminate(); }};
    const auto pressed = clock::now();
    try {
        vuz::update::BitBtn1Click(parts);
    } catch (const vuz::Error& e) {
        std::fprintf(stderr, "update failed: %s\n", e.what());
        return 1;
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%.3f %ld %s\n", std::chrono::duration<double>(script_started - pressed).count(),
                usage.ru_maxrss / 1024, window.lblcontador.text().c_str());
    return 0;
}
