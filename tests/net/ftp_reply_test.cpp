#include "core/error.hpp"
#include "net/ftp_address.hpp"
#include "net/ftp_reply.hpp"

#include <gtest/gtest.h>

using namespace vuz::net;

TEST(FtpReplyAssembler, JoinsMultiLineRepliesUpToTheirClosingLine) {
    FtpReplyAssembler a;
    EXPECT_FALSE(a.add_line("220-Welcome"));
    EXPECT_FALSE(a.add_line("220-second"));
    EXPECT_FALSE(a.add_line(" 220 indented is not the end"));
    EXPECT_FALSE(a.add_line("221 other code is not the end"));
    auto r = a.add_line("220 ready.");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 220);
    EXPECT_EQ(
        r->text(),
        "Welcome\nsecond\n220 indented is not the end\n221 other code is not the end\nready.");
    auto single = a.add_line("550 VOG.tmp: No such file or directory.");
    ASSERT_TRUE(single);
    EXPECT_EQ(single->text(), "VOG.tmp: No such file or directory.");
}

TEST(FtpReplyAssembler, RejectsLinesWithoutACode) {
    for (const char* bad : {"hello there", "22 short", "620 out of range", "2200 long", ""}) {
        FtpReplyAssembler a;
        EXPECT_THROW(a.add_line(bad), vuz::Error) << bad;
    }
}

TEST(FtpNumbers, PortArgumentPasvReplyAndSize) {
    EXPECT_EQ(port_argument({127, 0, 0, 1}, 0xD5C9), "127,0,0,1,213,201");
    EXPECT_EQ(parse_pasv_port("Entering Passive Mode (127,0,0,1,213,201)."), 0xD5C9);
    EXPECT_EQ(parse_pasv_port("Entering Passive Mode 10,0,0,1,0,21"), 21);
    EXPECT_THROW(parse_pasv_port("Entering Passive Mode (127,0,0,1)"), vuz::Error);
    EXPECT_EQ(parse_size("5000000"), 5000000);
    EXPECT_EQ(parse_size("9223372036854775807"), INT64_MAX);
    for (const char* bad : {"unknown", "", "12 34", "-5", "9223372036854775808"})
        EXPECT_EQ(parse_size(bad), -1) << bad;
}
