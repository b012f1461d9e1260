// A whole press of "Atualizar" against a real FTP server, timed from the press to the start
// of the swap script, with the peak memory of the process. bench/update-bench runs it beside
// curl's download plus a copy of the same file.
//   update_bench APP_FOLDER PORT USER   (password in VUZ_BENCH_FTP_PASSWORD)
#include "core/error.hpp"
#include "platform/locale_grouping.hpp"
#include "update/grouped_number.hpp"
#include "update/update_session.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>

namespace {

using clock_type = std::chrono::steady_clock;

// The run's reports: only what the measurement needs, the boxes printed.
class QuietEvents : public vuz::update::UpdateEvents {
  public:
    clock_type::time_point script_started;
    uint32_t size = 0;

    void run_started() override {}
    void rebuilding_package() override {}
    void copying_from_shared_folder() override {}
    void waiting_for_shared_download(bool) override {}
    void status(int, const std::string&) override {}
    void listing(std::vector<std::string>) override {}
    void transfer_size(uint32_t s) override { size = s; }
    void transfer_progress(int64_t) override {}
    void transfer_ended(vuz::net::WorkMode) override {}
    void bytes_written(uint64_t) override {}
    void close() override {}
    void database_unreachable(const std::string& t) override {
        std::printf("attention: %s\n", t.c_str());
    }
    void version_file(const std::string&) override {}
    void script(const std::vector<std::string>&) override {}
    void block(const std::vector<std::string>&) override {}
    void statement(vuz::db::StatementOutcome) override {}
    void message(const std::string& text) override { std::printf("box: %s\n", text.c_str()); }
    // The run pauses once, right after it started the swap script.
    void pause(int) override { script_started = clock_type::now(); }
    void pump() override {}
    void waiting_for_other_station(bool) override {}
    bool wait_pumped(int) override { return true; }
};

} // namespace

int main(int argc, char** argv) {
    const char* password = std::getenv("VUZ_BENCH_FTP_PASSWORD");
    if (argc != 4 || !password) {
        std::fprintf(stderr, "usage: update_bench APP_FOLDER PORT USER (VUZ_BENCH_FTP_PASSWORD)\n");
        return 2;
    }
    vuz::RunContext ctx;
    ctx.AppFolder = std::string(argv[1]) + "/";
    ctx.PackageName = "VOG.tmp";
    ctx.TargetExe = "Fiscal.exe"; // not the main program: no database step
    vuz::Settings settings;
    settings.FtpHost = "127.0.0.1";
    settings.FtpPort = static_cast<uint16_t>(std::atoi(argv[2]));
    settings.FtpUser = argv[3];
    settings.FtpPassword = password;
    QuietEvents events;
    vuz::update::UpdateSession session(events);

    const auto pressed = clock_type::now();
    try {
        session.run_update(ctx, settings, argv[0]);
    } catch (const vuz::Error& e) {
        std::fprintf(stderr, "update failed: %s\n", e.what());
        return 1;
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const std::string counted =
        vuz::update::transferred_text(events.size, vuz::platform::thousands_separator());
    std::printf("%.3f %ld %s\n",
                std::chrono::duration<double>(events.script_started - pressed).count(),
                usage.ru_maxrss / 1024, counted.c_str());
    return 0;
}
