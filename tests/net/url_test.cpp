/*
 * Tests resolve_url, which joins a reference to a base address, and parse_http_url, which splits
 * an http address into host, port and request target. parse_http_url also percent-encodes bytes a
 * request line cannot carry and refuses control characters with an error that shows the address.
 */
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
    // A base with no path counts as "/".
    EXPECT_EQ(resolve_url("http://h", "a.ini"), "http://h/a.ini");
    // An empty base leaves the reference as it is.
    EXPECT_EQ(resolve_url("", "a.ini"), "a.ini");
}

TEST(ParseHttpUrl, SplitsHostPortAndTarget) {
    // The scheme matches in any letter case, and the fragment is left out of the target.
    auto u = parse_http_url("HTTP://127.0.0.1:8081/dir/v.ini?x=1#frag");
    EXPECT_EQ(u.host, "127.0.0.1");
    EXPECT_EQ(u.port, 8081);
    EXPECT_EQ(u.target, "/dir/v.ini?x=1");
    auto d = parse_http_url("http://example.com");
    EXPECT_EQ(d.port, 80);
    EXPECT_EQ(d.target, "/");
    // Rejects other schemes, an empty host, port 0, ports above 65535 and a bare relative name.
    for (const char* bad : {"https://example.com/", "ftp://h/x", "http://", "http://h:0/",
                            "http://h:99999/", "v.ini"})
        EXPECT_THROW(parse_http_url(bad), vuz::Error) << bad;
}

TEST(ParseHttpUrl, TargetCarriesOnlyBytesARequestLineAllows) {
    const struct {
        std::string url, target;
    } cases[] = {
        {"http://h/up/v VOG.ini", "/up/v%20VOG.ini"},
        {"http://h/a\"b<c>d\\e^f`g{h|i}", "/a%22b%3Cc%3Ed%5Ce%5Ef%60g%7Bh%7Ci%7D"},
        {"http://h/vers\xC3\xA3o.ini", "/vers%C3%A3o.ini"},
        {"http://h/already%20encoded?x=1&y=a:b@c", "/already%20encoded?x=1&y=a:b@c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_http_url(c.url).target, c.target) << c.url;
}

TEST(ParseHttpUrl, ControlCharactersAreRefused) {
    const struct {
        std::string url, message;
    } cases[] = {
        {"http://h/vBASE\r\nX-Injected: 1.ini",
         "Invalid character in address: http://h/vBASE%0D%0AX-Injected: 1.ini"},
        {"http://h/v\nBASE.ini", "Invalid character in address: http://h/v%0ABASE.ini"},
        {std::string("http://h/a\0b", 12), "Invalid character in address: http://h/a%00b"},
        {"http://h/\x7F", "Invalid character in address: http://h/%7F"},
        {"http://h\t/x", "Invalid character in address: http://h%09/x"},
    };
    for (const auto& c : cases) {
        try {
            parse_http_url(c.url);
            ADD_FAILURE() << "accepted " << c.message;
        } catch (const vuz::Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}
