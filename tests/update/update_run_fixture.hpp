#pragma once
// The updater window with its FTP client wired as the form wires it, an installation folder,
// an FTP root and the updater's current directory, for runs of "Atualizar" against real
// servers.
#include "core/error.hpp"
#include "database/erp_connection.hpp"
#include "support/peers.hpp"
#include "support/temp_dir.hpp"
#include "update/current_dir.hpp"
#include "update/recording_application.hpp"
#include "update/swap_script.hpp"
#include "update/update_run.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <thread>

namespace vuz::update {

namespace fs = std::filesystem;

enum class Peer { Pyftpdlib, Vsftpd, FaultServer };

// A package that passes as a Windows program image ("MZ", and the PE signature where the
// header points) and that the shell runs as a script: its first line is an assignment and
// the shell drops the NUL bytes of the offset and the signature.
inline std::string package_bytes(std::size_t n) {
    std::string s = "MZ=1\necho ran > \"$0.ran\"\nexit 0\n";
    s.resize(0x3C, '#');
    s += std::string("\x40\0\0\0", 4);
    s += std::string("PE\0\0", 4);
    s.resize(n, '#');
    return s;
}

inline bool wait_until(const std::function<bool()>& done, int seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// The updater window with its FTP client wired as the form wires it, an installation
// folder, an FTP root and the updater's current directory.
class UpdateRun : public ::testing::Test {
  protected:
    test::TempDir dir;
    fs::path app = dir.path() / "VOG erp";
    fs::path ftp_root = dir.path() / "ftp";
    fs::path work = dir.path() / "cwd";
    UpdaterWindow window;
    RunContext ctx;
    Settings settings;
    test::RecordingApplication application;
    std::function<void()> pump_hook;
    net::FtpClient ftpupdate{[this] {
        application.ProcessMessages();
        if (pump_hook)
            pump_hook();
    }};
    std::unique_ptr<db::ErpDatabase> database = db::make_erp_database();
    std::vector<std::string> status_texts;
    std::vector<int> pauses;
    int closes = 0;
    std::optional<test::FtpPeer> peer;

    UpdateRun() {
        ::setenv("LC_ALL", "pt_BR.UTF-8", 1);
        fs::create_directories(app);
        fs::create_directories(ftp_root);
        fs::create_directories(work);
        ::chmod(ftp_root.c_str(), 0755);
        ::chmod(dir.path().c_str(), 0755);
        ctx.AppFolder = app.string() + "/";
        ctx.PackageName = "VOG.tmp";
        ctx.TargetExe = "Fiscal.exe";
        window.listener = [this](const Control& c) {
            if (&c == &window.StatusBar1)
                status_texts.push_back(c.text());
        };
        ftpupdate.OnStatus = [this](int s, const std::string& t) { ftpupdateStatus(window, s, t); };
        ftpupdate.OnWorkEnd = [this](net::WorkMode m) { ftpupdateWorkEnd(window, m); };
        window.BitBtn1.set_enabled(true);
    }

    void start(Peer kind, const std::vector<std::string>& options = {}) {
        if (kind == Peer::Pyftpdlib)
            peer.emplace(test::start_pyftpdlib(ftp_root));
        if (kind == Peer::Vsftpd)
            peer.emplace(test::start_vsftpd(ftp_root, options));
        if (kind == Peer::FaultServer)
            peer.emplace(test::start_ftp_fault_server(ftp_root, options));
        settings.FtpHost = "127.0.0.1";
        settings.FtpPort = peer->port();
        settings.FtpUser = peer->user;
        settings.FtpPassword = peer->password;
    }

    // The window's close routine.
    void bfecharClick() {
        ++closes;
        if (ftpupdate.Connected())
            ftpupdate.Disconnect();
        application.Terminate();
    }

    void run() {
        test::CurrentDir here(work);
        UpdateRunParts parts{window,
                             ctx,
                             settings,
                             application,
                             ftpupdate,
                             *database,
                             (work / "updater").string(),
                             [this](int ms) { pauses.push_back(ms); },
                             [this] { bfecharClick(); }};
        BitBtn1Click(parts);
    }

    void expect_stopped_window() {
        EXPECT_FALSE(window.BitBtn1.enabled());
        EXPECT_FALSE(window.Memo1.visible());
        EXPECT_EQ(window.Label2.text(), "Por favor Aguarde o processo terminar...");
        EXPECT_FALSE(fs::exists(work / kShellScriptName));
        EXPECT_TRUE(pauses.empty());
    }
};

} // namespace vuz::update
