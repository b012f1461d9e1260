#include "net/charset.hpp"

#include <gtest/gtest.h>

using vuz::net::decode_body;

struct CharsetCase {
    const char* name;
    std::optional<std::string_view> content_type;
    std::string body;
    std::string text;
};

TEST(DecodeBody, FollowsTheContentTypeCharacterSet) {
    const CharsetCase cases[] = {
        {"text without charset is ISO-8859-1", "text/plain", "a\xE7\xE3o", "a\u00E7\u00E3o"},
        {"named ISO-8859-1", "text/plain; charset=ISO-8859-1", "\xE9", "\u00E9"},
        {"quoted utf-8 passes", "text/plain; charset=\"UTF-8\"", "a\u00E7\u00E3o",
         "a\u00E7\u00E3o"},
        {"faulty utf-8 becomes U+FFFD", "text/plain;charset=utf-8", "a\xE7z", "a\uFFFDz"},
        {"overlong utf-8 is a fault", "text/plain; charset=utf-8", "\xC0\xAF", "\uFFFD\uFFFD"},
        {"xml text without charset is us-ascii", "text/xml", "a\xE9", "a?"},
        {"+xml text type is us-ascii", "text/svg+xml", "\xE9", "?"},
        {"windows-1252 maps its own range", "text/plain; charset=windows-1252", "\x80\x93",
         "\u20AC\u201C"},
        {"unknown charset: byte to character", "text/plain; charset=x-klingon", "\xE9", "\u00E9"},
        {"no content type: byte to character", std::nullopt, "\x80\xFF", "\u0080\u00FF"},
        {"application type without charset", "application/octet-stream", "\xE9", "\u00E9"},
        {"other parameters before charset", "text/plain; format=flowed; charset=us-ascii", "\xE9",
         "?"},
        {"line ends and NUL bytes stay", "text/plain", std::string("1\r\n\0x", 5),
         std::string("1\r\n\0x", 5)},
        {"byte-order mark dropped", "text/plain; charset=utf-8",
         "\xEF\xBB\xBF"
         "1.0.0.5\r\n",
         "1.0.0.5\r\n"},
        {"byte-order mark outweighs a declared charset", "text/plain",
         "\xEF\xBB\xBF"
         "a\xC3\xA7",
         "a\u00E7"},
        {"byte-order mark without content type", std::nullopt,
         "\xEF\xBB\xBF"
         "x",
         "x"},
        {"a mark further in is content", "text/plain; charset=utf-8", "x\xEF\xBB\xBF", "x\uFEFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode_body(c.body, c.content_type), c.text) << c.name;
}
