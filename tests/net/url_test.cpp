#include "core/error.hpp"
#include "net/url.hpp"

#include <gtest/gtest.h>

using vuz::net::parse_http_url;
using vuz::net::resolve_url;

TEST(ResolveUrl, RelativeAddressesFollowTheLastRequest) {
    const std::string base = "http://site.example:8080/up/vVURuderevorod.ini";
    const struct {
        std::string ref, expected;
    } cases[] = {
        {"vBASE0042.ini", "http://site.example:8080/up/vBASE0042.ini"},
        {"/root.ini", "http://site.example:8080/root.ini"},
        {"../other/x.ini", "http://site.example:8080/other/x.ini"},
        {"./a/./b.ini", "http://site.example:8080/up/a/b.ini"},
        {"x.ini?v=1", "http://site.example:8080/up/x.ini?v=1"},
        {"//mirror.example/f", "http://mirror.example/f"},
        {"http://other.example/v.ini", "http://other.example/v.ini"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolve_url(base, c.ref), c.expected) << c.ref;
    EXPECT_EQ(resolve_url("http://h/", "a.ini"), "http://h/a.ini");
    EXPECT_EQ(resolve_url("http://h", "a.ini"), "http://h/a.ini");
    EXPECT_EQ(resolve_url("", "a.ini"), "a.ini");
}

TEST(ParseHttpUrl, SplitsHostPortAndTarget) {
    auto u = parse_http_url("HTTP://127.0.0.1:8081/dir/v.ini?x=1#frag");
    EXPECT_EQ(u.host, "127.0.0.1");
    EXPECT_EQ(u.port, 8081);
    EXPECT_EQ(u.target, "/dir/v.ini?x=1");
    auto d = parse_http_url("http://example.com");
    EXPECT_EQ(d.port, 80);
    EXPECT_EQ(d.target, "/");
    for (const char* bad : {"https://example.com/", "ftp://h/x", "http://", "http://h:0/",
                            "http://h:99999/", "v.ini"})
        EXPECT_THROW(parse_http_url(bad), vuz::Error) << bad;
}
