/*
 * Tests HttpClient against a local site that start_http_site serves from a temporary folder. Each
 * test requests plain files or paths under /_fault/ and checks either the body Get returns or the
 * vuz::Error message it throws. The fixture writes the site's files before starting the server.
 * error_of turns a throw into its message, so expected failures and successes compare as strings.
 */
#include "core/error.hpp"
#include "net/http_client.hpp"
#include "support/peers.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

using vuz::net::HttpClient;
using namespace vuz::test;

namespace {

class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // `server_` is optional so that it can start here, after `site_` holds every file the
        // tests fetch.
        site_.write("v.ini", "1006\r\nBASE/2020\r\nnota\r\n");
        // latin.txt holds ç and ã as single ISO-8859-1 bytes and utf8.txt holds them in UTF-8, so
        // each decoding yields the same text only if it follows the reply's charset.
        site_.write("latin.txt", "a\xE7\xE3o\r\n");
        site_.write("utf8.txt", "a\u00E7\u00E3o\r\n");
        site_.write("typed.xml", "a\xE7\xE3o");
        site_.write("up/vVURuderevorod.ini", "1005\r\n");
        site_.write("up/vBASE0042.ini", "CREATE TABLE X (A INTEGER);\r\n\r\nFIM\r\n");
        // typed.xml is served as text/xml, the type the charset test expects to be read as
        // US-ASCII.
        server_.emplace(start_http_site(site_.path(), {"--type", "typed.xml=text/xml"}));
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server_->port()) + path;
    }

    // A successful Get gives "no error". Exceptions other than vuz::Error pass through to the
    // test.
    std::string error_of(const std::string& path, HttpClient& client) {
        try {
            client.Get(url(path));
        } catch (const vuz::Error& e) {
            return e.what();
        }
        return "no error";
    }
    // Uses a fresh client with default limits.
    std::string error_of(const std::string& path) {
        HttpClient client;
        return error_of(path, client);
    }

    TempDir site_;
    std::optional<FixtureProcess> server_;
};

} // namespace

TEST_F(HttpClientTest, BodiesArriveWholeWhateverTheirFraming) {
    const std::string expected = "1006\r\nBASE/2020\r\nnota\r\n";
    // Each path must yield the same bytes, however the site frames them.
    for (const char* path : {"/v.ini", "/_fault/chunked/v.ini", "/_fault/close/v.ini"}) {
        HttpClient client;
        EXPECT_EQ(client.Get(url(path)), expected) << path;
    }
}

TEST_F(HttpClientTest, DecodesByTheReplysCharacterSet) {
    const struct {
        const char* path;
        std::string text;
    } cases[] = {
        {"/latin.txt", "a\u00E7\u00E3o\r\n"},                          // text/plain: ISO-8859-1
        {"/_fault/charset/utf-8/utf8.txt", "a\u00E7\u00E3o\r\n"},      // utf-8 passes
        {"/_fault/notype/latin.txt", "a\u00E7\u00E3o\r\n"},            // no type: byte to char
        {"/_fault/charset/x-unknown/latin.txt", "a\u00E7\u00E3o\r\n"}, // unknown charset
        {"/typed.xml", "a??o"},                                        // text/xml: us-ascii
    };
    for (const auto& c : cases) {
        HttpClient client;
        EXPECT_EQ(client.Get(url(c.path)), c.text) << c.path;
    }
}

TEST_F(HttpClientTest, StatusesOtherThanSuccessFailNamingTheStatus) {
    EXPECT_EQ(error_of("/missing.ini"), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(error_of("/_fault/status/500"), "HTTP/1.1 500 Internal Server Error");
    // 204 counts as success with an empty body, so nothing is thrown.
    EXPECT_EQ(error_of("/_fault/status/204"), "no error");
    // A redirect is not followed, even to a file that exists.
    EXPECT_EQ(error_of("/_fault/redirect?to=/v.ini"), "HTTP/1.1 302 Found");
}

TEST_F(HttpClientTest, BrokenOrOversizedRepliesFailClearly) {
    EXPECT_EQ(error_of("/_fault/truncated/v.ini"),
              "Connection closed before the whole reply arrived.");
    EXPECT_EQ(error_of("/_fault/badchunk/v.ini"),
              "Connection closed before the whole reply arrived.");
    EXPECT_EQ(error_of("/_fault/hugeheader"), "The reply's header is larger than 64 KiB.");
    // 33 MiB is one MiB over the default cap, while 100000 bytes pass whole.
    EXPECT_EQ(error_of("/_fault/big/" + std::to_string(33 * 1024 * 1024)),
              "The reply's body is larger than 32 MiB.");
    HttpClient client;
    EXPECT_EQ(client.Get(url("/_fault/big/100000")).size(), 100000u);
}

TEST_F(HttpClientTest, EachFileHasItsCapWhateverTheFraming) {
    site_.write("16k.txt", std::string(16 * 1024, 'k'));
    site_.write("16k1.txt", std::string(16 * 1024 + 1, 'k'));
    const std::string over_16k = "The reply's body is larger than 16 KiB.";
    const struct {
        std::string path;
        std::uint64_t limit;
        std::string error; // empty: the whole body arrives
    } cases[] = {
        // Announced far beyond any cap: refused from the header, nothing reserved.
        {"/_fault/big/99999999999", vuz::net::http_body_limit,
         "The reply's body is larger than 32 MiB."},
        {"/_fault/big/99999999999", 16 * 1024, over_16k},
        {"/_fault/big/16385", 16 * 1024, over_16k},
        {"/16k1.txt", 16 * 1024, over_16k},
        // No length announced: the body fails once it passes the cap.
        {"/_fault/chunked/16k1.txt", 16 * 1024, over_16k},
        {"/_fault/close/16k1.txt", 16 * 1024, over_16k},
        {"/16k.txt", 16 * 1024, ""},
        {"/_fault/chunked/16k.txt", 16 * 1024, ""},
        {"/_fault/close/16k.txt", 16 * 1024, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.limit));
        HttpClient client;
        client.BodyLimit = c.limit;
        if (c.error.empty()) {
            // 16k.txt holds exactly 16384 bytes, so a body equal to the cap is accepted and its
            // size equals the limit.
            EXPECT_EQ(client.Get(url(c.path)).size(), c.limit);
        } else {
            EXPECT_EQ(error_of(c.path, client), c.error);
        }
    }
}

TEST_F(HttpClientTest, AFetchEndsAtItsDeadlineThoughBytesKeepComing) {
    site_.write("long.txt", std::string(64 * 100, 'x'));
    HttpClient client;
    // Deadline bounds the whole fetch, unlike IdleLimit, which bounds silence between pieces.
    client.Deadline = std::chrono::seconds(1);
    // A piece every 100 ms: never silent long enough for the idle limit.
    EXPECT_EQ(error_of("/_fault/slow/100/long.txt", client),
              "The reply did not arrive within 1 s.");
    // A silent server also ends at the deadline, with the same message.
    HttpClient silent;
    silent.Deadline = std::chrono::seconds(1);
    EXPECT_EQ(error_of("/_fault/hang", silent), "The reply did not arrive within 1 s.");
}

TEST_F(HttpClientTest, RelativeNameIsResolvedAgainstTheGivenAddress) {
    HttpClient client;
    const std::string base = url("/up/vVURuderevorod.ini");
    EXPECT_EQ(client.Get(base), "1005\r\n");
    // The second argument is resolved against the first address: the folder /up/ of the base gives
    // /up/vBASE0042.ini.
    EXPECT_EQ(client.Get(base, "vBASE0042.ini"), "CREATE TABLE X (A INTEGER);\r\n\r\nFIM\r\n");
    // The client keeps no address of its own: a relative name alone is no address.
    EXPECT_THROW(client.Get("vBASE0042.ini"), vuz::Error);
}

TEST_F(HttpClientTest, SendsAPlainHttp11Get) {
    HttpClient client;
    // The echo path returns as its body the request the site received, so the headers can be
    // checked as text.
    std::string echo = client.Get(url("/_fault/echo"));
    EXPECT_TRUE(echo.starts_with("GET /_fault/echo HTTP/1.1\r\n")) << echo;
    EXPECT_NE(echo.find("Host: 127.0.0.1:" + std::to_string(server_->port()) + "\r\n"),
              std::string::npos)
        << echo;
    // No cache between the program and the site may answer in the site's stead.
    EXPECT_NE(echo.find("\r\nCache-Control: no-cache\r\n"), std::string::npos) << echo;
    EXPECT_NE(echo.find("\r\nPragma: no-cache\r\n"), std::string::npos) << echo;
}

TEST_F(HttpClientTest, SilentServerFailsAfterTheIdleLimitWhilePumping) {
    int pumps = 0;
    HttpClient client([&] { ++pumps; });
    // With 250 ms slices, 1200 ms of silence spans four full slices; asking for at least three
    // leaves a margin.
    client.IdleLimit = std::chrono::milliseconds(1200);
    EXPECT_EQ(error_of("/_fault/hang", client), "Read timed out.");
    EXPECT_GE(pumps, 3); // 250 ms slices in which nothing arrived
}

TEST_F(HttpClientTest, PumpRunsWhileABodyKeepsDrippingIn) {
    // 20 pieces, 50 ms apart: never a quarter-second of silence, yet about a second long.
    const std::string body(64 * 20, 'x');
    site_.write("drip.txt", body);
    int pumps = 0;
    HttpClient client([&] { ++pumps; });
    EXPECT_EQ(client.Get(url("/_fault/slow/50/drip.txt")), body);
    // The pump runs during the fetch even though the reply is never idle long enough to end it.
    EXPECT_GT(pumps, 1);
}

TEST_F(HttpClientTest, RefusedConnectionAndBadAddressesFail) {
    // A site started and stopped in this block leaves a port that was just in use and is now
    // closed, so connecting to it is refused.
    uint16_t port;
    {
        TempDir other;
        auto gone = start_http_site(other.path());
        port = gone.port();
    }
    HttpClient client;
    try {
        client.Get("http://127.0.0.1:" + std::to_string(port) + "/v.ini");
        FAIL() << "no error";
    } catch (const vuz::Error& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("Socket Error # ")) << e.what();
    }
    // An https address and a host that cannot be resolved both throw.
    EXPECT_THROW(client.Get("https://127.0.0.1/v.ini"), vuz::Error);
    EXPECT_THROW(client.Get("http://no-such-host.invalid/v.ini"), vuz::Error);
}
