#include "core/error.hpp"
#include "ftp_recorder.hpp"
#include "net/ftp_client.hpp"
#include "support/peers.hpp"
#include "support/temp_dir.hpp"
#include "support/wait.hpp"

#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <limits.h>
#include <sstream>
#include <thread>
#include <unistd.h>

using vuz::net::FtpClient;
using namespace vuz::test;

namespace {

std::string package_bytes(size_t n) {
    std::string s(n, '\0');
    uint32_t x = 12345;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

const std::string package = package_bytes(5'000'000);

// Whether this process still holds `path` open.
bool held_open(const std::filesystem::path& path) {
    DIR* dir = ::opendir("/proc/self/fd");
    bool found = false;
    while (dirent* e = ::readdir(dir)) {
        char target[PATH_MAX] = {};
        std::string link = std::string("/proc/self/fd/") + e->d_name;
        ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<size_t>(n)) == path.string())
            found = true;
    }
    ::closedir(dir);
    return found;
}

std::string error_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const vuz::Error& e) {
        return e.what();
    }
    return "no error";
}

class FtpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        site_.write("VOG.tmp", package);
        site_.write("readme.txt", "leia-me\r\n");
        dest_ = temp_.path() / "VOG.tmp";
    }

    void login(FtpClient& ftp, const FtpPeer& peer, const std::string& host = "127.0.0.1") {
        ftp.Host = host;
        ftp.Port = peer.port();
        ftp.Username = peer.user;
        ftp.Password = peer.password;
    }

    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        std::istringstream in(std::filesystem::exists(log_) ? read_file(log_) : "");
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }

    FtpPeer fault_server(std::vector<std::string> faults, std::vector<std::string> more = {}) {
        std::vector<std::string> options = {"--log", log_.string()};
        for (const auto& f : faults) {
            options.push_back("--fault");
            options.push_back(f);
        }
        options.insert(options.end(), more.begin(), more.end());
        return start_ftp_fault_server(site_.path(), options);
    }

    TempDir site_;
    TempDir temp_;
    std::filesystem::path dest_;
    std::filesystem::path log_ = temp_.path() / "commands.log";
};

// ---- the whole download against each real server, in both data-connection modes ----------

enum class Peer { Pyftpdlib, Vsftpd, FaultServerMultiLine };

struct SessionCase {
    Peer peer;
    bool passive;
};

class FtpSessionTest : public FtpTest, public ::testing::WithParamInterface<SessionCase> {};

} // namespace

TEST_P(FtpSessionTest, DownloadReportsStatesInOrderAndReplacesTheFile) {
    const auto param = GetParam();
    if (param.peer == Peer::Vsftpd && !can_run_vsftpd())
        GTEST_SKIP() << "vsftpd needs root";
    FtpPeer peer = param.peer == Peer::Pyftpdlib ? start_pyftpdlib(site_.path())
                   : param.peer == Peer::Vsftpd  ? start_vsftpd(site_.path())
                                                 : fault_server({"multiline"});
    temp_.write("VOG.tmp", "an older package that is longer than nothing");

    FtpClient ftp;
    FtpRecorder rec(ftp);
    login(ftp, peer);
    ftp.Passive = param.passive;
    EXPECT_FALSE(ftp.Connected());
    ftp.Connect();
    EXPECT_TRUE(ftp.Connected());
    EXPECT_EQ(rec.take(), "1 2 7"); // numeric host: no state 0

    std::vector<std::string> listing = {"old line"};
    ftp.List(listing);
    EXPECT_EQ(rec.take(), "6 end 7");
    ASSERT_EQ(listing.size(), 2u);
    EXPECT_TRUE(listing[0].ends_with(" VOG.tmp")) << listing[0];
    EXPECT_TRUE(listing[1].ends_with(" readme.txt")) << listing[1];

    EXPECT_EQ(ftp.Size("VOG.tmp"), 5'000'000);
    EXPECT_EQ(ftp.Size("missing.bin"), -1);
    ftp.Get("VOG.tmp", dest_.string());
    EXPECT_EQ(rec.take(), "6 end 7");
    EXPECT_EQ(read_file(dest_), package);
    EXPECT_FALSE(held_open(dest_));

    ftp.Disconnect();
    EXPECT_EQ(rec.take(), "3 4");
    EXPECT_FALSE(ftp.Connected());
}

INSTANTIATE_TEST_SUITE_P(Peers, FtpSessionTest,
                         ::testing::Values(SessionCase{Peer::Pyftpdlib, false},
                                           SessionCase{Peer::Pyftpdlib, true},
                                           SessionCase{Peer::Vsftpd, false},
                                           SessionCase{Peer::Vsftpd, true},
                                           SessionCase{Peer::FaultServerMultiLine, false}));

TEST_F(FtpTest, HostNameIsResolvedFirstAndImageTypeServesSizeAndTransfer) {
    FtpPeer peer = fault_server({});
    FtpClient ftp;
    FtpRecorder rec(ftp);
    login(ftp, peer, "localhost");
    ftp.Connect();
    EXPECT_EQ(rec.take(), "0 1 2 7");
    EXPECT_EQ(ftp.Size("VOG.tmp"), 5'000'000);
    ftp.Get("VOG.tmp", dest_.string());
    ftp.Disconnect();
    // The client waits only 100 ms for QUIT's reply; give a loaded server time to log it.
    std::vector<std::string> sent;
    vuz::test::wait_until([&] { return (sent = commands()).size() >= 7; });
    const std::vector<std::string> expected_start = {"USER " + peer.user, "PASS ****", "TYPE I",
                                                     "SIZE VOG.tmp"};
    ASSERT_GE(sent.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 4), expected_start);
    EXPECT_TRUE(sent[4].starts_with("PORT 127,0,0,1,")) << sent[4];
    EXPECT_EQ(sent[5], "RETR VOG.tmp");
    EXPECT_EQ(sent[6], "QUIT");
}

TEST_F(FtpTest, PassiveDataConnectionGoesToTheControlConnectionsServer) {
    // The reply names another address: following it would fail (nothing listens there).
    FtpPeer peer = fault_server({"pasv-elsewhere"});
    FtpClient ftp;
    login(ftp, peer);
    ftp.Passive = true;
    ftp.Connect();
    ftp.Get("VOG.tmp", dest_.string());
    EXPECT_EQ(read_file(dest_), package);
}

// ---- failures ------------------------------------------------------------------------------

TEST_F(FtpTest, FailuresBeforeLoginCloseTheConnection) {
    const struct {
        std::vector<std::string> faults;
        std::string message;
        std::string events;
    } cases[] = {
        {{"login-refused"}, "Login incorrect.", "1 2 3 4"},
        {{"greeting-refused"}, "Service not available, closing control connection.", "1 2 3 4"},
        {{"malformed"}, "Invalid reply from the FTP server: \"hello there\"", "1 2 4"},
    };
    for (const auto& c : cases) {
        FtpPeer peer = fault_server(c.faults);
        FtpClient ftp;
        FtpRecorder rec(ftp);
        login(ftp, peer);
        EXPECT_EQ(error_of([&] { ftp.Connect(); }), c.message) << c.faults[0];
        EXPECT_EQ(rec.take(), c.events) << c.faults[0];
        EXPECT_FALSE(ftp.Connected()) << c.faults[0];
    }
}

TEST_F(FtpTest, WrongPasswordOnARealServerShowsItsReply) {
    FtpPeer peer = start_pyftpdlib(site_.path());
    FtpClient ftp;
    FtpRecorder rec(ftp);
    login(ftp, peer);
    ftp.Password = "not-" + peer.password;
    EXPECT_EQ(error_of([&] { ftp.Connect(); }), "Authentication failed.");
    EXPECT_EQ(rec.take(), "1 2 3 4");
    EXPECT_FALSE(ftp.Connected());
}

TEST_F(FtpTest, RefusedConnectionLeavesTheLastStateAndNoConnection) {
    uint16_t port;
    {
        FtpPeer gone = fault_server({});
        port = gone.port();
    }
    FtpClient ftp;
    FtpRecorder rec(ftp);
    ftp.Host = "127.0.0.1";
    ftp.Port = port;
    EXPECT_TRUE(error_of([&] { ftp.Connect(); }).starts_with("Socket Error # "));
    EXPECT_EQ(rec.take(), "1");
    EXPECT_FALSE(ftp.Connected());
}

TEST_F(FtpTest, RefusedListSizeAndGetKeepTheConnectionInStep) {
    FtpPeer peer = fault_server({"list550", "retr550", "size550"});
    FtpClient ftp;
    FtpRecorder rec(ftp);
    login(ftp, peer);
    ftp.Connect();
    rec.take();
    std::vector<std::string> lines;
    EXPECT_EQ(error_of([&] { ftp.List(lines); }), "Listing refused.");
    EXPECT_EQ(rec.take(), "6 8");
    EXPECT_EQ(ftp.Size("VOG.tmp"), -1); // a refused size query raises nothing
    EXPECT_EQ(error_of([&] { ftp.Get("VOG.tmp", dest_.string()); }),
              "VOG.tmp: No such file or directory.");
    EXPECT_EQ(rec.take(), "6 8");
    EXPECT_TRUE(std::filesystem::exists(dest_));
    EXPECT_EQ(std::filesystem::file_size(dest_), 0u);
    EXPECT_FALSE(held_open(dest_));
    EXPECT_TRUE(ftp.Connected());
    ftp.Disconnect();
    vuz::test::wait_until([&] {
        const auto sent = commands();
        return !sent.empty() && sent.back() == "QUIT";
    });
    EXPECT_EQ(commands().back(), "QUIT");
}

TEST_F(FtpTest, SizeWithoutANumberIsMinusOne) {
    FtpPeer peer = fault_server({"size-nonumber"});
    FtpClient ftp;
    login(ftp, peer);
    ftp.Connect();
    EXPECT_EQ(ftp.Size("VOG.tmp"), -1);
}

TEST_F(FtpTest, RealServerRefusingTheTransferAbortsIt) {
    if (!can_run_vsftpd())
        GTEST_SKIP() << "vsftpd needs root";
    FtpPeer peer = start_vsftpd(site_.path(), {"cmds_denied=RETR,SIZE"});
    FtpClient ftp;
    FtpRecorder rec(ftp);
    login(ftp, peer);
    ftp.Connect();
    rec.take();
    EXPECT_EQ(ftp.Size("VOG.tmp"), -1);
    EXPECT_EQ(error_of([&] { ftp.Get("VOG.tmp", dest_.string()); }), "Permission denied.");
    EXPECT_EQ(rec.take(), "6 8");
    std::vector<std::string> lines;
    ftp.List(lines);
    EXPECT_EQ(rec.take(), "6 end 7");
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(FtpTest, DroppedDataConnectionEndsTheTransferAndReadsTheServersReply) {
    FtpPeer peer = fault_server({"drop-data"});
    FtpClient ftp;
    FtpRecorder rec(ftp);
    login(ftp, peer);
    ftp.Connect();
    rec.take();
    std::string message = error_of([&] { ftp.Get("VOG.tmp", dest_.string()); });
    EXPECT_TRUE(message == "Connection closed; transfer aborted." ||
                message.starts_with("Socket Error # "))
        << message;
    EXPECT_EQ(rec.take(), "6 end 8");
    EXPECT_LT(std::filesystem::file_size(dest_), package.size());
    EXPECT_FALSE(held_open(dest_));
    // The late 426 is read before the next reply: the size answers its own query.
    EXPECT_EQ(ftp.Size("readme.txt"), 9);
    EXPECT_TRUE(ftp.Connected());
}

TEST_F(FtpTest, NoDataConnectionFailsAfterTenSecondsAndTheLateReplyIsRead) {
    FtpPeer peer = fault_server({"no-data"}, {"--late-ms", "10300"});
    FtpClient ftp;
    FtpRecorder rec(ftp);
    login(ftp, peer);
    ftp.Connect();
    rec.take();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(error_of([&] { ftp.Get("VOG.tmp", dest_.string()); }), "Accept timed out.");
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::seconds(10));
    EXPECT_EQ(rec.take(), "6 8");
    EXPECT_EQ(ftp.Size("readme.txt"), 9); // after the late 425
    EXPECT_TRUE(ftp.Connected());
}

TEST_F(FtpTest, ServerClosingTheControlConnectionReportsDisconnected) {
    FtpPeer peer = fault_server({"drop-control"});
    FtpClient ftp;
    FtpRecorder rec(ftp);
    login(ftp, peer);
    ftp.Connect();
    rec.take();
    std::string message = error_of([&] { ftp.Get("VOG.tmp", dest_.string()); });
    EXPECT_NE(message, "no error");
    EXPECT_EQ(rec.take(), "6 end 4");
    EXPECT_FALSE(ftp.Connected());
    EXPECT_FALSE(held_open(dest_));
    EXPECT_EQ(error_of([&] { ftp.Size("VOG.tmp"); }), "Not connected.");
}

TEST_F(FtpTest, ServerClosingWhileIdleIsSeenByConnected) {
    FtpPeer peer = fault_server({});
    FtpClient ftp;
    FtpRecorder rec(ftp);
    login(ftp, peer);
    ftp.Connect();
    rec.take();
    peer.process.stop();
    EXPECT_TRUE(vuz::test::wait_until([&] { return !ftp.Connected(); }));
    EXPECT_EQ(rec.take(), "4");
}

TEST_F(FtpTest, DestinationThatCannotBeCreatedFailsBeforeTheTransfer) {
    FtpPeer peer = fault_server({});
    FtpClient ftp;
    login(ftp, peer);
    ftp.Connect();
    auto bad = temp_.path() / "no-such-folder" / "VOG.tmp";
    EXPECT_EQ(error_of([&] { ftp.Get("VOG.tmp", bad.string()); }),
              "Cannot create file \"" + bad.string() + "\".");
    EXPECT_EQ(ftp.Size("VOG.tmp"), 5'000'000);
}

// ---- the pump and re-entry ---------------------------------------------------------------

TEST_F(FtpTest, PumpRunsWhileRepliesAreAwaited) {
    FtpPeer peer = fault_server({"slow"}, {"--delay-ms", "600"});
    int pumps = 0;
    FtpClient ftp([&] { ++pumps; });
    login(ftp, peer);
    ftp.Connect(); // three slow replies: greeting, USER, PASS
    EXPECT_GE(pumps, 4);
}

TEST_F(FtpTest, DisconnectFromThePumpDuringGetFailsItCleanly) {
    const auto& dest = dest_;
    FtpPeer peer = fault_server({"slow-data"}, {"--delay-ms", "300"});
    FtpClient* client = nullptr;
    bool armed = false;
    FtpClient ftp([&] {
        // "Fechar" pressed once the package has begun to arrive.
        std::error_code ec;
        if (armed && std::filesystem::file_size(dest, ec) > 0 && !ec)
            client->Disconnect();
    });
    client = &ftp;
    FtpRecorder rec(ftp);
    login(ftp, peer);
    ftp.Connect();
    armed = true;
    rec.take();
    EXPECT_EQ(error_of([&] { ftp.Get("VOG.tmp", dest_.string()); }), "Disconnected.");
    EXPECT_EQ(rec.take(), "6 3 4 end");
    EXPECT_FALSE(ftp.Connected());
    EXPECT_FALSE(held_open(dest_));
    EXPECT_LT(std::filesystem::file_size(dest_), package.size());
    // The server reads the QUIT once it has given up sending.
    vuz::test::wait_until([&] {
        const auto sent = commands();
        return !sent.empty() && sent.back() == "QUIT";
    });
    EXPECT_EQ(commands().back(), "QUIT");
    // The client can connect again afterwards.
    armed = false;
    ftp.Connect();
    EXPECT_TRUE(ftp.Connected());
}

TEST_F(FtpTest, DisconnectFromThePumpWhileWaitingForTheGreeting) {
    FtpPeer peer = fault_server({"slow-greeting"}, {"--delay-ms", "2000"});
    FtpClient* client = nullptr;
    FtpClient ftp([&] { client->Disconnect(); });
    client = &ftp;
    FtpRecorder rec(ftp);
    login(ftp, peer);
    EXPECT_EQ(error_of([&] { ftp.Connect(); }), "Disconnected.");
    EXPECT_EQ(rec.take(), "1 2 3 4");
    EXPECT_FALSE(ftp.Connected());
}

TEST_F(FtpTest, DisconnectFromThePumpWhileAwaitingTheListingReply) {
    FtpPeer peer = fault_server({"slow"}, {"--delay-ms", "400"});
    FtpClient* client = nullptr;
    bool armed = false;
    FtpClient ftp([&] {
        if (armed)
            client->Disconnect();
    });
    client = &ftp;
    FtpRecorder rec(ftp);
    login(ftp, peer);
    ftp.Connect();
    rec.take();
    armed = true;
    std::vector<std::string> lines;
    EXPECT_EQ(error_of([&] { ftp.List(lines); }), "Disconnected.");
    EXPECT_EQ(rec.take(), "6 3 4");
    EXPECT_FALSE(ftp.Connected());
}

// ---- who may deliver data, and how much -------------------------------------------------

TEST_F(FtpTest, ActiveDataConnectionIsTakenOnlyFromTheServer) {
    // Another address reaches our port first with other bytes: it is turned away and the
    // server's own connection, coming within the accept time, delivers the package.
    FtpPeer peer = fault_server({"connect-from-other"});
    FtpClient ftp;
    FtpRecorder rec(ftp);
    login(ftp, peer);
    ftp.Connect();
    rec.take();
    ftp.Get("VOG.tmp", dest_.string());
    EXPECT_EQ(rec.take(), "6 end 7");
    EXPECT_EQ(read_file(dest_), package);
}

TEST_F(FtpTest, OversizedListingOrReplyFailsWithAClearMessage) {
    const struct {
        const char* fault;
        std::string message;
        bool still_connected;
    } cases[] = {
        {"huge-listing", "The FTP server sent a listing longer than 16777216 bytes.", true},
        {"huge-reply", "The FTP server sent a reply longer than 16777216 bytes.", false},
    };
    for (const auto& c : cases) {
        FtpPeer peer = fault_server({c.fault});
        FtpClient ftp;
        login(ftp, peer);
        ftp.Connect();
        std::vector<std::string> lines;
        EXPECT_EQ(error_of([&] {
                      ftp.List(lines);
                      ftp.Size("VOG.tmp");
                  }),
                  c.message)
            << c.fault;
        EXPECT_EQ(ftp.Connected(), c.still_connected) << c.fault;
        if (c.still_connected) {
            EXPECT_EQ(ftp.Size("readme.txt"), 9) << c.fault; // the connection is still in step
        }
    }
}

TEST_F(FtpTest, ResumedGetKeepsThePartialFileAndReportsTheWholeCount) {
    FtpPeer peer = fault_server({});
    temp_.write("VOG.tmp", package.substr(0, 1'000'000) + "bytes past the restart point");
    FtpClient ftp;
    std::vector<int64_t> work;
    ftp.OnWork = [&](int64_t n) { work.push_back(n); };
    login(ftp, peer);
    ftp.Connect();
    EXPECT_EQ(ftp.Get("VOG.tmp", dest_.string(), 1'000'000), 1'000'000);
    EXPECT_EQ(read_file(dest_), package);
    ASSERT_FALSE(work.empty());
    EXPECT_GE(work.front(), 1'000'000); // the resumed part counts from the start
    EXPECT_LE(work.back(), 5'000'000);
    const auto sent = commands();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "REST 1000000"), sent.end());
}
