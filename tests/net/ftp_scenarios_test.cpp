// The FTP sessions that must behave alike in both builds, written once: the Linux build runs
// them natively and the Windows build under Wine, each against the servers that
// tests/lib/fixture_servers.py started on the Linux side (pyftpdlib, vsftpd as root, and the
// fault server in several roles); their ports, accounts and folder come through
// support/fixture_state.hpp.
#include "core/error.hpp"
#include "ftp_account.hpp"
#include "ftp_recorder.hpp"
#include "net/ftp_client.hpp"
#include "released.hpp"
#include "support/error_of.hpp"
#include "support/fixture_state.hpp"
#include "support/temp_dir.hpp"
#include "support/wait.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>

using vuz::net::FtpClient;
using namespace vuz::test;
namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string>& state() {
    return fixture_values();
}

// A path the servers' side wrote into the state, as this build reaches it: the Windows
// program sees the Linux files on drive Z:.
fs::path peer_path(const std::string& linux_path) {
#ifdef _WIN32
    return fs::path("Z:" + linux_path);
#else
    return fs::path(linux_path);
#endif
}

std::string site_file(const std::string& name) {
    return read_file(peer_path(state()["SITE"]) / name);
}

std::vector<std::string> site_names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(peer_path(state()["SITE"])))
        names.push_back(entry.path().filename().string());
    return names;
}

// The commands a fault server received, one a line (the password masked).
std::vector<std::string> commands_of(const std::string& server) {
    const auto log = peer_path(state()["FAULT_" + server + "_LOG"]);
    std::error_code ec;
    if (!fs::exists(log, ec))
        return {};
    std::vector<std::string> lines;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string utf8(const fs::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

FtpAccount account_of(const std::string& server, const std::string& account) {
    return FtpAccount{{"127.0.0.1", static_cast<uint16_t>(std::stoi(state()[server + "_PORT"]))},
                      {state()[account + "_USER"], state()[account + "_PASSWORD"]},
                      {}};
}

FtpAccount fault_server(const std::string& role) {
    return account_of("FAULT_" + role, "FAULT");
}

class FtpScenario : public ::testing::Test {
  protected:
    void SetUp() override {
        if (state().empty())
            GTEST_SKIP() << "VUZURE_FIXTURE_STATE names no server state";
        dest_ = temp_.path() / "VOG.tmp";
    }
    TempDir temp_;
    fs::path dest_;
};

// ---- the whole download against each server, in both data-connection modes ----------------

struct SessionCase {
    const char* server; // its key in the state: PYFTPD, VSFTPD, FAULT_MULTILINE
    const char* account;
    bool passive;
};

// Names the case in CTest's list by its server and mode rather than by its bytes.
void PrintTo(const SessionCase& c, std::ostream* os) {
    *os << c.server << (c.passive ? " passive" : " active");
}

class FtpSession : public FtpScenario, public ::testing::WithParamInterface<SessionCase> {};

} // namespace

TEST_P(FtpSession, DownloadReportsStatesInOrderAndReplacesTheFile) {
    const auto param = GetParam();
    if (!state().count(std::string(param.server) + "_PORT"))
        GTEST_SKIP() << param.server << " is not running (vsftpd needs root)";
    // An installation folder with accents, as Brazilian users name them, and an older
    // package in it that is longer than nothing.
    const auto dest = temp_.write("Atualiza\u00E7\u00E3o/TEMP/VOG.tmp",
                                  "an older package that is longer than nothing");

    FtpClient ftp;
    FtpRecorder rec(ftp);
    auto account = account_of(param.server, param.account);
    account.passive(param.passive);
    EXPECT_FALSE(ftp.Connected());
    account.connect(ftp);
    EXPECT_TRUE(ftp.Connected());
    EXPECT_EQ(rec.take(), "1 2 7"); // numeric host: no state 0

    std::vector<std::string> listing = {"old line"};
    ftp.List(listing);
    EXPECT_EQ(rec.take(), "6 end 7");
    const auto names = site_names();
    EXPECT_EQ(listing.size(), names.size());
    for (const auto& name : names)
        EXPECT_TRUE(std::any_of(listing.begin(), listing.end(), [&](const std::string& line) {
            return line.ends_with(" " + name);
        })) << name;

    const std::string package = site_file("VOG.tmp");
    EXPECT_EQ(ftp.Size("VOG.tmp"), static_cast<int64_t>(package.size()));
    EXPECT_EQ(ftp.Size("missing.bin"), -1);
    ftp.Get("VOG.tmp", utf8(dest));
    EXPECT_EQ(rec.take(), "6 end 7");
    EXPECT_EQ(read_file(dest), package);
    EXPECT_TRUE(released(dest));

    ftp.Disconnect();
    EXPECT_EQ(rec.take(), "3 4");
    EXPECT_FALSE(ftp.Connected());
}

INSTANTIATE_TEST_SUITE_P(Servers, FtpSession,
                         ::testing::Values(SessionCase{"PYFTPD", "PYFTPD", false},
                                           SessionCase{"PYFTPD", "PYFTPD", true},
                                           SessionCase{"VSFTPD", "VSFTPD", false},
                                           SessionCase{"VSFTPD", "VSFTPD", true},
                                           SessionCase{"FAULT_MULTILINE", "FAULT", false},
                                           SessionCase{"FAULT_MULTILINE", "FAULT", true}),
                         [](const ::testing::TestParamInfo<SessionCase>& info) {
                             std::string name = info.param.server;
                             name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                             return name + (info.param.passive ? "Passive" : "Active");
                         });

// ---- failures that leave the connection usable ---------------------------------------------

TEST_F(FtpScenario, RefusedListSizeAndGetKeepTheConnectionInStep) {
    FtpClient ftp;
    FtpRecorder rec(ftp);
    fault_server("REFUSALS").connect(ftp);
    rec.take();
    std::vector<std::string> lines;
    EXPECT_EQ(error_of([&] { ftp.List(lines); }), "Listing refused.");
    EXPECT_EQ(rec.take(), "6 8");
    EXPECT_EQ(ftp.Size("VOG.tmp"), -1); // a refused size query raises nothing
    EXPECT_EQ(error_of([&] { ftp.Get("VOG.tmp", utf8(dest_)); }),
              "VOG.tmp: No such file or directory.");
    EXPECT_EQ(rec.take(), "6 8");
    EXPECT_TRUE(fs::exists(dest_));
    EXPECT_EQ(fs::file_size(dest_), 0u);
    EXPECT_TRUE(released(dest_));
    EXPECT_TRUE(ftp.Connected());
    ftp.Disconnect();
    EXPECT_TRUE(wait_until([&] {
        const auto sent = commands_of("REFUSALS");
        return !sent.empty() && sent.back() == "QUIT";
    }));
}

TEST_F(FtpScenario, RefusedGetIsAnsweredAndTheNextQueryAnswersItself) {
    FtpClient ftp;
    FtpRecorder rec(ftp);
    fault_server("RETR550").connect(ftp);
    rec.take();
    EXPECT_EQ(error_of([&] { ftp.Get("VOG.tmp", utf8(dest_)); }),
              "VOG.tmp: No such file or directory.");
    EXPECT_EQ(rec.take(), "6 8");
    EXPECT_EQ(fs::file_size(dest_), 0u);
    EXPECT_EQ(ftp.Size("readme.txt"), 9);
}

TEST_F(FtpScenario, DroppedDataConnectionEndsTheTransferAndReadsTheServersReply) {
    FtpClient ftp;
    FtpRecorder rec(ftp);
    fault_server("DROPDATA").connect(ftp);
    rec.take();
    const std::string message = error_of([&] { ftp.Get("VOG.tmp", utf8(dest_)); });
    EXPECT_TRUE(message == "Connection closed; transfer aborted." ||
                message.starts_with("Socket Error # "))
        << message;
    EXPECT_EQ(rec.take(), "6 end 8");
    EXPECT_LT(fs::file_size(dest_), site_file("VOG.tmp").size());
    EXPECT_TRUE(released(dest_));
    // The late 426 is read before the next reply: the size answers its own query.
    EXPECT_EQ(ftp.Size("readme.txt"), 9);
    EXPECT_TRUE(ftp.Connected());
}

// ---- the user closing the window while the package arrives ---------------------------------

TEST_F(FtpScenario, DisconnectFromThePumpDuringGetFailsItCleanly) {
    const auto& dest = dest_;
    FtpClient* client = nullptr;
    bool armed = false;
    FtpClient ftp([&] {
        // "Fechar" pressed once the package has begun to arrive.
        std::error_code ec;
        if (armed && fs::file_size(dest, ec) > 0 && !ec)
            client->Disconnect();
    });
    client = &ftp;
    FtpRecorder rec(ftp);
    const auto account = fault_server("SLOWDATA");
    account.connect(ftp);
    armed = true;
    rec.take();
    EXPECT_EQ(error_of([&] { ftp.Get("VOG.tmp", utf8(dest_)); }), "Disconnected.");
    EXPECT_EQ(rec.take(), "6 3 4 end");
    EXPECT_FALSE(ftp.Connected());
    EXPECT_TRUE(released(dest_));
    EXPECT_LT(fs::file_size(dest_), site_file("VOG.tmp").size());
    // The server reads the QUIT once it has given up sending.
    EXPECT_TRUE(wait_until([&] {
        const auto sent = commands_of("SLOWDATA");
        return !sent.empty() && sent.back() == "QUIT";
    }));
    // The client can connect again afterwards.
    armed = false;
    account.connect(ftp);
    EXPECT_TRUE(ftp.Connected());
}
