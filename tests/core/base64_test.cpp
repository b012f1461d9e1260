/*
 * Checks base64 encoding and decoding both ways over padded lengths and arbitrary bytes. It then
 * checks that decoding refuses every other spelling: wrong or misplaced padding, stray or
 * URL-style characters, whitespace, and nonzero unused bits as in "Zh==".
 */
#include "core/base64.hpp"

#include <gtest/gtest.h>

using namespace vuz;

TEST(Base64, EncodesAndDecodesAsTheBase64ToolDoes) {
    const struct {
        std::string bytes, text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {std::string("\0\xFF\xFE", 3), "AP/+"},
        {"\xFB\xFF", "+/8="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base64_encode(c.bytes), c.text);
        EXPECT_EQ(base64_decode(c.text), c.bytes) << c.text;
    }
}

TEST(Base64, RefusesAnythingButOneExactEncoding) {
    for (const char* text : {"Zg=", "Zg", "Zm9", "Z===", "=Zg=", "Zg==Zg==", "Zm 9v", "Zm9v\n",
                             "Zh==", "Zm9=", "Zm-v", "Zm_v", "Zm9v=", "ção="})
        EXPECT_FALSE(base64_decode(text)) << text;
}
