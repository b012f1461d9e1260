// The Windows build's clients against the servers that tests/lib/fixture_servers.py started on
// the Linux side; their ports and folder come through support/fixture_state.hpp.
#include "core/error.hpp"
#include "ftp_recorder.hpp"
#include "net/ftp_client.hpp"
#include "net/http_client.hpp"
#include "support/fixture_state.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

using vuz::net::FtpClient;
using vuz::net::HttpClient;
using namespace vuz::test;

namespace {

std::map<std::string, std::string>& state() {
    static auto values = fixture_state();
    return values;
}

std::string site_file(const std::string& name) {
    return read_file(std::filesystem::path("Z:" + state()["SITE"] + "/" + name));
}

std::string error_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const vuz::Error& e) {
        return e.what();
    }
    return "no error";
}

void login(FtpClient& ftp, const std::string& prefix, const std::string& account_prefix) {
    ftp.Host = "127.0.0.1";
    ftp.Port = static_cast<uint16_t>(std::stoi(state()[prefix + "_PORT"]));
    ftp.Username = state()[account_prefix + "_USER"];
    ftp.Password = state()[account_prefix + "_PASSWORD"];
}

class WineNet : public ::testing::Test {
  protected:
    void SetUp() override {
        if (state().empty())
            GTEST_SKIP() << "VUZURE_FIXTURE_STATE names no server state";
    }
    std::string http(const std::string& path) {
        return "http://127.0.0.1:" + state()["HTTP_PORT"] + path;
    }
    TempDir temp_;
};

} // namespace

TEST_F(WineNet, HttpFetchesDecodesAndFails) {
    HttpClient client;
    EXPECT_EQ(client.Get(http("/v.ini")), "1006\r\nBASE/2020\r\nnota\r\n");
    EXPECT_EQ(client.Get("latin.txt"), "a\u00E7\u00E3o\r\n");
    EXPECT_EQ(client.Get(http("/_fault/chunked/v.ini")), "1006\r\nBASE/2020\r\nnota\r\n");
    EXPECT_EQ(error_of([&] { client.Get(http("/missing.ini")); }), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(error_of([&] { client.Get(http("/_fault/redirect?to=/v.ini")); }),
              "HTTP/1.1 302 Found");
}

TEST_F(WineNet, FtpDownloadFromRealServersInBothModes) {
    for (const std::string prefix : {"PYFTPD", "VSFTPD"}) {
        if (!state().count(prefix + "_PORT"))
            continue;
        for (bool passive : {false, true}) {
            FtpClient ftp;
            FtpRecorder rec(ftp);
            login(ftp, prefix, prefix);
            ftp.Passive = passive;
            // An installation folder with accents, as Brazilian users name them.
            auto dest = temp_.write("Atualiza\u00E7\u00E3o/TEMP/VOG.tmp", "old");
            ftp.Connect();
            std::vector<std::string> lines;
            ftp.List(lines);
            EXPECT_EQ(ftp.Size("VOG.tmp"), 1'000'000);
            auto utf8 = dest.u8string();
            ftp.Get("VOG.tmp", std::string(utf8.begin(), utf8.end()));
            ftp.Disconnect();
            EXPECT_EQ(rec.take(), "1 2 7 6 end 7 6 end 7 3 4") << prefix << passive;
            EXPECT_EQ(lines.size(), 4u) << prefix;
            EXPECT_EQ(read_file(dest), site_file("VOG.tmp")) << prefix << passive;
        }
    }
}

TEST_F(WineNet, FtpFailuresKeepTheConnectionInStep) {
    auto dest = temp_.path() / "VOG.tmp";
    {
        FtpClient ftp;
        FtpRecorder rec(ftp);
        login(ftp, "FAULT_RETR550", "FAULT");
        ftp.Connect();
        rec.take();
        EXPECT_EQ(error_of([&] { ftp.Get("VOG.tmp", dest.string()); }),
                  "VOG.tmp: No such file or directory.");
        EXPECT_EQ(rec.take(), "6 8");
        EXPECT_EQ(std::filesystem::file_size(dest), 0u);
        EXPECT_EQ(ftp.Size("readme.txt"), 9);
    }
    {
        FtpClient ftp;
        FtpRecorder rec(ftp);
        login(ftp, "FAULT_DROPDATA", "FAULT");
        ftp.Connect();
        rec.take();
        EXPECT_NE(error_of([&] { ftp.Get("VOG.tmp", dest.string()); }), "no error");
        EXPECT_EQ(rec.take(), "6 end 8");
        EXPECT_EQ(ftp.Size("readme.txt"), 9);
        // The file is closed: it can be removed at once (Windows refuses an open one).
        std::filesystem::remove(dest);
    }
}

TEST_F(WineNet, DisconnectFromThePumpEndsTheDownloadCleanly) {
    auto dest = temp_.path() / "VOG.tmp";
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
    login(ftp, "FAULT_SLOWDATA", "FAULT");
    ftp.Connect();
    armed = true;
    rec.take();
    EXPECT_EQ(error_of([&] { ftp.Get("VOG.tmp", dest.string()); }), "Disconnected.");
    EXPECT_EQ(rec.take(), "6 3 4 end");
    EXPECT_FALSE(ftp.Connected());
    std::filesystem::remove(dest); // closed, or Windows would refuse
}
