/*
 * Pins down the core text helpers through their results. Upper-casing touches only ASCII a to z,
 * trimming removes codes 0 to 32 at both ends, and Latin-1 to UTF-8 conversion gives "?" for what
 * Latin-1 cannot hold. Three splitters cut text into lines, each with its own rule for CR and LF.
 */
#include "core/text.hpp"

#include <gtest/gtest.h>

using namespace vuz;

TEST(Text, UpperCasesOnlyAtoZ) {
    EXPECT_EQ(upper_az("base/2020"), "BASE/2020");
    // Only a to z change, so the UTF-8 bytes of "ç" and "ã" pass through as they are.
    EXPECT_EQ(upper_az("ação"), "AçãO");
    EXPECT_EQ(upper_az("/c"), "/C");
}

TEST(Text, TrimsCodesZeroTo32) {
    // The length 17 keeps the final NUL inside the string, and it is trimmed like any code up to
    // 32.
    EXPECT_EQ(trim_ctl(std::string(" \t\x01 BASE/2020 \r\n\0", 17)), "BASE/2020");
    EXPECT_EQ(trim_ctl("   "), "");
    EXPECT_EQ(trim_ctl("\xC2\xA0x"), "\xC2\xA0x"); // a no-break space is not trimmed
}

TEST(Text, Latin1RoundTrip) {
    EXPECT_EQ(latin1_to_utf8("a\xE7\xE3o"), "ação");
    EXPECT_EQ(utf8_to_latin1("ação"), "a\xE7\xE3o");
    // "€" has no Latin-1 code and becomes one "?"; a lone lead byte such as \xC3 does too.
    EXPECT_EQ(utf8_to_latin1("€ok"), "?ok");
    EXPECT_EQ(utf8_to_latin1("\xC3"), "?");
}

TEST(Text, SplitsLinesAtLfDroppingTheCrBeforeIt) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"1006\r\nBASE/2020\r\nnota\r\n", {"1006", "BASE/2020", "nota"}},
        {"a\nb", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\rb\r\n", {"a\rb"}}, // a lone CR stays in its line
        {"\n", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(split_lines(c.text), c.lines) << c.text;
}

TEST(Text, TakesCompleteLinesAsTheyArrive) {
    // The CR has arrived but not its LF, so no line is taken yet and pending keeps its text.
    std::string pending = "220 ready\r";
    EXPECT_EQ(take_line(pending), std::nullopt);
    pending += "\n331 pass";
    EXPECT_EQ(take_line(pending), "220 ready");
    EXPECT_EQ(take_line(pending), std::nullopt);
    EXPECT_EQ(pending, "331 pass");
    pending += "\n\n";
    EXPECT_EQ(take_line(pending), "331 pass");
    // The second LF ends an empty line, which leaves pending empty.
    EXPECT_EQ(take_line(pending), "");
    EXPECT_EQ(pending, "");
}

TEST(Text, SplitsMemoTextAtCrLfOnly) {
    // Empty text still gives one empty piece, and a final CR LF adds an empty piece after it.
    EXPECT_EQ(split_crlf(""), (std::vector<std::string>{""}));
    EXPECT_EQ(split_crlf("a\r\nb"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(split_crlf("a\r\n"), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(split_crlf("a\nb\rc"), (std::vector<std::string>{"a\nb\rc"}));
}
