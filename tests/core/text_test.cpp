#include <gtest/gtest.h>

#include "core/text.hpp"

using namespace vuz;

TEST(Text, UpperCasesOnlyAtoZ) {
    EXPECT_EQ(upper_az("base/2020"), "BASE/2020");
    EXPECT_EQ(upper_az("ação"), "AçãO");
    EXPECT_EQ(upper_az("/c"), "/C");
}

TEST(Text, TrimsCodesZeroTo32) {
    EXPECT_EQ(trim_ctl(std::string(" \t\x01 BASE/2020 \r\n\0", 17)), "BASE/2020");
    EXPECT_EQ(trim_ctl("   "), "");
    EXPECT_EQ(trim_ctl("\xC2\xA0x"), "\xC2\xA0x"); // a no-break space is not trimmed
}

TEST(Text, Latin1RoundTrip) {
    EXPECT_EQ(latin1_to_utf8("a\xE7\xE3o"), "ação");
    EXPECT_EQ(utf8_to_latin1("ação"), "a\xE7\xE3o");
    EXPECT_EQ(utf8_to_latin1("€ok"), "?ok");
    EXPECT_EQ(utf8_to_latin1("\xC3"), "?");
}
