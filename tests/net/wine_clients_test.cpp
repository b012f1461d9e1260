// The Windows build's HTTP client against the site that tests/lib/fixture_servers.py started on
// the Linux side; its port comes through support/fixture_state.hpp. The FTP scenarios both
// builds share are in ftp_scenarios_test.cpp.
#include "core/error.hpp"
#include "net/http_client.hpp"
#include "support/error_of.hpp"
#include "support/fixture_state.hpp"

#include <gtest/gtest.h>

using vuz::net::HttpClient;
using namespace vuz::test;

namespace {

std::map<std::string, std::string>& state() {
    return fixture_values();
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
};

} // namespace

TEST_F(WineNet, HttpFetchesDecodesAndFails) {
    HttpClient client;
    EXPECT_EQ(client.Get(http("/v.ini")), "1006\r\nBASE/2020\r\nnota\r\n");
    EXPECT_EQ(client.Get(http("/v.ini"), "latin.txt"), "a\u00E7\u00E3o\r\n");
    EXPECT_EQ(client.Get(http("/_fault/chunked/v.ini")), "1006\r\nBASE/2020\r\nnota\r\n");
    EXPECT_EQ(error_of([&] { client.Get(http("/missing.ini")); }), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(error_of([&] { client.Get(http("/_fault/redirect?to=/v.ini")); }),
              "HTTP/1.1 302 Found");
}
