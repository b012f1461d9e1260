#pragma once
// The update session reporting to a recording sink, an installation folder, an FTP root and
// the updater's current directory, for runs of "Atualizar" against real servers.
#include "core/error.hpp"
#include "support/peers.hpp"
#include "support/temp_dir.hpp"
#include "support/wait.hpp"
#include "update/current_dir.hpp"
#include "update/recording_events.hpp"
#include "update/swap_script.hpp"
#include "update/update_session.hpp"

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

using test::wait_until;

// The update session reporting to a recording sink, an installation folder, an FTP root and
// the updater's current directory.
class UpdateRun : public ::testing::Test {
  protected:
    test::TempDir dir;
    fs::path app = dir.path() / "VOG erp";
    fs::path ftp_root = dir.path() / "ftp";
    fs::path work = dir.path() / "cwd";
    RunContext ctx;
    Settings settings;
    test::RecordingEvents events;
    UpdateSession session{events};
    int fechar_presses = 0;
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
        fresh_events();
    }

    // Nothing reported yet, as for a new run.
    void fresh_events() {
        events = test::RecordingEvents();
        // The program closes when the run asks it to: the connection ends with it.
        events.on_close = [this] { session.disconnect(); };
    }

    void start(Peer kind, const std::vector<std::string>& options = {}) {
        if (kind == Peer::Pyftpdlib)
            peer.emplace(test::start_pyftpdlib(ftp_root, "elr", options));
        if (kind == Peer::Vsftpd)
            peer.emplace(test::start_vsftpd(ftp_root, options));
        if (kind == Peer::FaultServer)
            peer.emplace(test::start_ftp_fault_server(ftp_root, options));
        settings.FtpHost = "127.0.0.1";
        settings.FtpPort = peer->port();
        settings.FtpUser = peer->user;
        settings.FtpPassword = peer->password;
    }

    // The user presses "Fechar".
    void fechar() {
        ++fechar_presses;
        session.disconnect();
    }

    void run() {
        test::CurrentDir here(work);
        session.run_update(ctx, settings, (work / "updater").string());
    }

    // A run that stopped before the swap: it had begun, and nothing was swapped or paused.
    void expect_stopped_run() {
        EXPECT_EQ(events.runs_started, 1);
        EXPECT_FALSE(fs::exists(work / kShellScriptName));
        EXPECT_TRUE(events.pauses.empty());
        EXPECT_EQ(events.closes, 0);
    }

    // One case of a package table: `package` served with the file `beside_name` next to it
    // (its text, or no such file) and the old program in place, then a run with `start_peer`.
    // An empty `message` means the package must be swapped in; any other, that the run fails
    // with an error holding it, keeping the old program and leaving neither file in TEMP.
    // Returns the error's text, "" when there was none.
    std::string expect_package_swapped_or_refused(const std::string& package,
                                                  const std::string& beside_name,
                                                  const std::optional<std::string>& beside,
                                                  const std::string& message,
                                                  const std::function<void()>& start_peer) {
        std::ofstream(ftp_root / ctx.PackageName, std::ios::binary) << package;
        fs::remove(ftp_root / beside_name);
        if (beside)
            std::ofstream(ftp_root / beside_name, std::ios::binary) << *beside;
        std::ofstream(app / ctx.TargetExe, std::ios::binary) << "old program";
        fresh_events();
        start_peer();
        std::string error;
        if (message.empty()) {
            run();
            EXPECT_TRUE(wait_until([&] { return !fs::exists(work / kShellScriptName); }));
            EXPECT_EQ(test::read_file(app / ctx.TargetExe), package);
        } else {
            try {
                run();
                ADD_FAILURE() << "no failure";
            } catch (const Error& e) {
                error = e.what();
                EXPECT_NE(error.find(message), std::string::npos) << error;
            }
            expect_stopped_run();
            EXPECT_FALSE(fs::exists(app / "TEMP" / ctx.PackageName));
            EXPECT_FALSE(fs::exists(app / "TEMP" / beside_name));
            EXPECT_EQ(test::read_file(app / ctx.TargetExe), "old program");
        }
        session.disconnect();
        peer.reset();
        return error;
    }
};

} // namespace vuz::update
