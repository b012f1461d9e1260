/*
 * Checks FTP reply handling. FtpReplyAssembler gathers lines into one FtpReply, and shown_text
 * shortens a long reply for display. The PORT argument, the PASV reply and the SIZE answer are
 * turned into and from numbers.
 */
#include "core/error.hpp"
#include "net/ftp_address.hpp"
#include "net/ftp_reply.hpp"

#include <gtest/gtest.h>

using namespace vuz::net;

TEST(FtpReplyAssembler, JoinsMultiLineRepliesUpToTheirClosingLine) {
    FtpReplyAssembler a;
    EXPECT_FALSE(a.add_line("220-Welcome"));
    EXPECT_FALSE(a.add_line("220-second"));
    // A line starting with a blank, or with a different code, leaves the multi-line reply open.
    // Only the opening code followed by a space closes it, and these inner lines appear in text()
    // without their leading blank.
    EXPECT_FALSE(a.add_line(" 220 indented is not the end"));
    EXPECT_FALSE(a.add_line("221 other code is not the end"));
    auto r = a.add_line("220 ready.");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 220);
    EXPECT_EQ(
        r->text(),
        "Welcome\nsecond\n220 indented is not the end\n221 other code is not the end\nready.");
    // After a closed reply the same assembler starts afresh, and one line with a space after its
    // code is a whole reply.
    auto single = a.add_line("550 VOG.tmp: No such file or directory.");
    ASSERT_TRUE(single);
    EXPECT_EQ(single->text(), "VOG.tmp: No such file or directory.");
}

TEST(FtpReply, ABoxShowsTheStartOfALongReply) {
    const auto reply_of = [](std::vector<std::string> lines) {
        FtpReply r;
        r.code = 530;
        r.lines = std::move(lines);
        return r;
    };
    std::vector<std::string> eleven;
    for (int i = 1; i <= 11; ++i)
        eleven.push_back("530-linha " + std::to_string(i));
    // `ten` keeps the first ten lines, and `ten_shown` is their text without the "530-" prefix,
    // joined by newlines.
    std::vector<std::string> ten(eleven.begin(), eleven.begin() + 10);
    std::string ten_shown;
    for (int i = 1; i <= 10; ++i)
        ten_shown += (i > 1 ? "\n" : "") + ("linha " + std::to_string(i));
    // "é" takes two bytes: the cut at 600 falls inside the one that starts at byte 599.
    const std::string accented = std::string(599, 'a') + "é" + std::string(100, 'b');
    const struct {
        const char* what;
        FtpReply reply;
        std::string shown;
    } cases[] = {
        {"short", reply_of({"530 Login incorrect."}), "Login incorrect."},
        {"ten lines, whole", reply_of(ten), ten_shown},
        {"eleven lines, cut at ten", reply_of(eleven), ten_shown + " [...]"},
        {"one long line", reply_of({"530 " + std::string(5000, 'x')}),
         std::string(kShownReplyChars, 'x') + " [...]"},
        {"never half a character", reply_of({"530 " + accented}), std::string(599, 'a') + " [...]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.reply.shown_text(), c.shown) << c.what;
}

TEST(FtpReplyAssembler, RejectsLinesWithoutACode) {
    // Too few digits, a code of 620, four digits and an empty line each throw rather than start a
    // reply.
    for (const char* bad : {"hello there", "22 short", "620 out of range", "2200 long", ""}) {
        FtpReplyAssembler a;
        EXPECT_THROW(a.add_line(bad), vuz::Error) << bad;
    }
}

TEST(FtpNumbers, PortArgumentPasvReplyAndSize) {
    // The port goes out high byte first: 0xD5C9 = 54729 = 213 * 256 + 201.
    EXPECT_EQ(port_argument({127, 0, 0, 1}, 0xD5C9), "127,0,0,1,213,201");
    EXPECT_EQ(parse_pasv_port("Entering Passive Mode (127,0,0,1,213,201)."), 0xD5C9);
    // The parentheses are optional, and 0,21 gives 0 * 256 + 21 = 21.
    EXPECT_EQ(parse_pasv_port("Entering Passive Mode 10,0,0,1,0,21"), 21);
    EXPECT_THROW(parse_pasv_port("Entering Passive Mode (127,0,0,1)"), vuz::Error);
    EXPECT_EQ(parse_size("5000000"), 5000000);
    EXPECT_EQ(parse_size("9223372036854775807"), INT64_MAX);
    // Words, blanks, a sign and INT64_MAX + 1 all give -1 instead of throwing.
    for (const char* bad : {"unknown", "", "12 34", "-5", "9223372036854775808"})
        EXPECT_EQ(parse_size(bad), -1) << bad;
}
