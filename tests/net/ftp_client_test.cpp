#include "core/error.hpp"
#include "ftp_account.hpp"
#include "ftp_recorder.hpp"
#include "net/ftp_client.hpp"
#include "released.hpp"
#include "support/error_of.hpp"
#include "support/peers.hpp"
#include "support/temp_dir.hpp"
#include "support/wait.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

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

std::string long_refusal_shown() {
    std::string text;
    for (int i = 1; i <= 10; ++i)
        text +=
            (i > 1 ? "\n" : "") + ("Linha " + std::to_string(i)) + " de 120 do aviso do servidor.";
    return text + " [...]";
}

class FtpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        site_.write("VOG.tmp", package);
        site_.write("readme.txt", "leia-me\r\n");
        dest_ = temp_.path() / "VOG.tmp";
    }

    static FtpAccount account_of(const FtpPeer& peer, const std::string& host = "127.0.0.1") {
        return FtpAccount{{host, peer.port()}, {peer.user, peer.password}, {}};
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

} // namespace

TEST_F(FtpTest, HostNameIsResolvedFirstAndImageTypeServesSizeAndTransfer) {
    FtpPeer peer = fault_server({});
    FtpClient ftp;
    FtpRecorder rec(ftp);
    auto account = account_of(peer, "localhost");
    account.connect(ftp);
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
    auto account = account_of(peer);
    account.passive(true);
    account.connect(ftp);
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
        // A refusal of 120 lines: the box gets its first ten.
        {{"long-reply", "login-refused"}, long_refusal_shown(), "1 2 3 4"},
    };
    for (const auto& c : cases) {
        FtpPeer peer = fault_server(c.faults);
        FtpClient ftp;
        FtpRecorder rec(ftp);
        auto account = account_of(peer);
        EXPECT_EQ(error_of([&] { account.connect(ftp); }), c.message) << c.faults[0];
        EXPECT_EQ(rec.take(), c.events) << c.faults[0];
        EXPECT_FALSE(ftp.Connected()) << c.faults[0];
    }
}

TEST_F(FtpTest, WrongPasswordOnARealServerShowsItsReply) {
    FtpPeer peer = start_pyftpdlib(site_.path());
    FtpClient ftp;
    FtpRecorder rec(ftp);
    auto account = account_of(peer);
    account.credentials.password = "not-" + peer.password;
    EXPECT_EQ(error_of([&] { account.connect(ftp); }), "Authentication failed.");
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
    const FtpAccount account{{"127.0.0.1", port}, {}, {}};
    EXPECT_TRUE(error_of([&] { account.connect(ftp); }).starts_with("Socket Error # "));
    EXPECT_EQ(rec.take(), "1");
    EXPECT_FALSE(ftp.Connected());
}

TEST_F(FtpTest, SizeWithoutANumberIsMinusOne) {
    FtpPeer peer = fault_server({"size-nonumber"});
    FtpClient ftp;
    auto account = account_of(peer);
    account.connect(ftp);
    EXPECT_EQ(ftp.Size("VOG.tmp"), -1);
}

TEST_F(FtpTest, RealServerRefusingTheTransferAbortsIt) {
    if (!can_run_vsftpd())
        GTEST_SKIP() << "vsftpd needs root";
    FtpPeer peer = start_vsftpd(site_.path(), {"cmds_denied=RETR,SIZE"});
    FtpClient ftp;
    FtpRecorder rec(ftp);
    auto account = account_of(peer);
    account.connect(ftp);
    rec.take();
    EXPECT_EQ(ftp.Size("VOG.tmp"), -1);
    EXPECT_EQ(error_of([&] { ftp.Get("VOG.tmp", dest_.string()); }), "Permission denied.");
    EXPECT_EQ(rec.take(), "6 8");
    std::vector<std::string> lines;
    ftp.List(lines);
    EXPECT_EQ(rec.take(), "6 end 7");
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(FtpTest, NoDataConnectionFailsAfterTenSecondsAndTheLateReplyIsRead) {
    FtpPeer peer = fault_server({"no-data"}, {"--late-ms", "10300"});
    FtpClient ftp;
    FtpRecorder rec(ftp);
    auto account = account_of(peer);
    account.connect(ftp);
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
    auto account = account_of(peer);
    account.connect(ftp);
    rec.take();
    std::string message = error_of([&] { ftp.Get("VOG.tmp", dest_.string()); });
    EXPECT_NE(message, "no error");
    EXPECT_EQ(rec.take(), "6 end 4");
    EXPECT_FALSE(ftp.Connected());
    EXPECT_TRUE(released(dest_));
    EXPECT_EQ(error_of([&] { ftp.Size("VOG.tmp"); }), "Not connected.");
}

TEST_F(FtpTest, ServerClosingWhileIdleIsSeenByConnected) {
    FtpPeer peer = fault_server({});
    FtpClient ftp;
    FtpRecorder rec(ftp);
    auto account = account_of(peer);
    account.connect(ftp);
    rec.take();
    peer.process.stop();
    EXPECT_TRUE(vuz::test::wait_until([&] { return !ftp.Connected(); }));
    EXPECT_EQ(rec.take(), "4");
}

TEST_F(FtpTest, DestinationThatCannotBeCreatedFailsBeforeTheTransfer) {
    FtpPeer peer = fault_server({});
    FtpClient ftp;
    auto account = account_of(peer);
    account.connect(ftp);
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
    auto account = account_of(peer);
    account.connect(ftp); // three slow replies: greeting, USER, PASS
    EXPECT_GE(pumps, 4);
}

TEST_F(FtpTest, PumpRunsWhileBytesKeepComing) {
    // Pieces of 4 KiB, 50 ms apart: never a quarter-second without data, so the waits never sit
    // idle, yet each transfer lasts about a second, several work intervals.
    const std::string drip = package_bytes(20 * 4096);
    site_.write("drip.bin", drip);
    for (int i = 0; i < 1000; ++i) // a listing of about 20 pieces
        site_.write("arquivo-de-uma-listagem-longa-" + std::to_string(i) + ".txt", "x");
    FtpPeer peer = fault_server({"slow-data"}, {"--delay-ms", "50"});
    enum class Transfer { GetShown, GetQuiet, List };
    for (Transfer t : {Transfer::GetShown, Transfer::GetQuiet, Transfer::List}) {
        SCOPED_TRACE(static_cast<int>(t));
        bool transferring = false;
        int pumps_during_transfer = 0;
        FtpClient ftp([&] { pumps_during_transfer += transferring ? 1 : 0; });
        ftp.OnStatus = [&](int status, const std::string&) {
            if (status == vuz::net::ftpTransfer)
                transferring = true;
            if (status == vuz::net::ftpReady || status == vuz::net::ftpAborted)
                transferring = false;
        };
        if (t == Transfer::GetShown)
            ftp.OnWork = [](int64_t) {};
        account_of(peer).connect(ftp);
        if (t == Transfer::List) {
            std::vector<std::string> lines;
            ftp.List(lines);
            EXPECT_GT(lines.size(), 1000u);
        } else {
            ftp.Get("drip.bin", dest_.string());
            EXPECT_EQ(read_file(dest_), drip);
        }
        EXPECT_GT(pumps_during_transfer, 1);
        ftp.Disconnect();
    }
}

TEST_F(FtpTest, DisconnectFromThePumpWhileWaitingForTheGreeting) {
    FtpPeer peer = fault_server({"slow-greeting"}, {"--delay-ms", "2000"});
    FtpClient* client = nullptr;
    FtpClient ftp([&] { client->Disconnect(); });
    client = &ftp;
    FtpRecorder rec(ftp);
    auto account = account_of(peer);
    EXPECT_EQ(error_of([&] { account.connect(ftp); }), "Disconnected.");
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
    auto account = account_of(peer);
    account.connect(ftp);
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
    auto account = account_of(peer);
    account.connect(ftp);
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
        {"huge-reply", "The FTP server sent a reply longer than 64 KiB.", false},
    };
    for (const auto& c : cases) {
        FtpPeer peer = fault_server({c.fault});
        FtpClient ftp;
        auto account = account_of(peer);
        account.connect(ftp);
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
    auto account = account_of(peer);
    account.connect(ftp);
    EXPECT_EQ(ftp.Get("VOG.tmp", dest_.string(), 1'000'000), 1'000'000);
    EXPECT_EQ(read_file(dest_), package);
    ASSERT_FALSE(work.empty());
    EXPECT_GE(work.front(), 1'000'000); // the resumed part counts from the start
    EXPECT_LE(work.back(), 5'000'000);
    const auto sent = commands();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "REST 1000000"), sent.end());
}

// ---- limits on what a server can make the client wait for or write ---------------------

TEST_F(FtpTest, ASilentOrStallingServerEndsAtItsLimit) {
    const struct {
        const char* what;
        std::vector<std::string> faults;
        std::string delay_ms;
        bool transfer; // the failure comes in the Get, not in the login
        std::string message;
        bool still_connected;
    } cases[] = {
        {"no greeting", {"slow-greeting"}, "30000", false, "Read timed out.", false},
        // Each byte well within the limit, the whole greeting far beyond it.
        {"a dripped greeting", {"drip-greeting"}, "300", false, "Read timed out.", false},
        // 4 KiB a second against a floor of 64 KiB a second.
        {"a dripping transfer", {"slow-data"}, "1000", true, "Transfer too slow.", true},
        // The first piece, then nothing for far longer than a window.
        {"a stalled transfer", {"slow-data"}, "5000", true, "Transfer too slow.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FtpPeer peer = fault_server(c.faults, {"--delay-ms", c.delay_ms});
        FtpClient ftp;
        if (!c.transfer)
            ftp.Limits.reply = std::chrono::seconds(1);
        ftp.Limits.min_rate = 64 * 1024;
        ftp.Limits.rate_window = std::chrono::seconds(1);
        auto account = account_of(peer);
        if (!c.transfer) {
            EXPECT_EQ(error_of([&] { account.connect(ftp); }), c.message);
        } else {
            account.connect(ftp);
            EXPECT_EQ(error_of([&] { ftp.Get("VOG.tmp", dest_.string()); }), c.message);
        }
        EXPECT_EQ(ftp.Connected(), c.still_connected);
        if (c.transfer) {
            EXPECT_TRUE(released(dest_));
        }
        ftp.Disconnect();
        peer.process.stop();
    }
}

TEST_F(FtpTest, AGetWithACapStopsAtItAndWritesNothingBeyond) {
    FtpPeer peer = fault_server({});
    FtpClient ftp;
    auto account = account_of(peer);
    account.connect(ftp);
    const struct {
        const char* file;
        int64_t cap;
        std::string message;
    } cases[] = {
        {"VOG.tmp", 4096, "The file \"VOG.tmp\" is larger than 4096 bytes."},
        {"readme.txt", 9, "no error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(error_of([&] { ftp.Get(c.file, dest_.string(), 0, c.cap); }), c.message);
        EXPECT_LE(std::filesystem::file_size(dest_), static_cast<uintmax_t>(c.cap));
        EXPECT_EQ(ftp.Size("readme.txt"), 9); // the connection is still in step
    }
}
