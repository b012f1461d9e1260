/*
 * Checks StrToInt and VersionNumber against tables of texts and expected results, where an absent
 * value means the call must throw ConvertError with a message quoting the text. VersionNumber is
 * expected to drop the dots and convert the remaining digits by the same rules, so version order
 * follows plain integer order.
 */
#include "core/error.hpp"
#include "version/version_number.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace vuz;

namespace {

struct Conversion {
    std::string text;
    std::optional<int32_t> value; // nothing: the conversion fails
};

void PrintTo(const Conversion& c, std::ostream* out) {
    *out << "'" << c.text << "'";
}

class NumberConversion : public testing::TestWithParam<Conversion> {};

// Only ConvertError is caught; any other exception escapes and fails the test.
TEST_P(NumberConversion, GivesTheValueOrTheConversionError) {
    const Conversion& c = GetParam();
    if (c.value) {
        EXPECT_EQ(StrToInt(c.text), *c.value);
        return;
    }
    try {
        StrToInt(c.text);
        FAIL() << "converted '" << c.text << "'";
    } catch (const ConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + c.text + "' is not a valid integer value");
    }
}

// Hexadecimal forms take all 32 bits and wrap into the signed range ($FFFFFFFF is -1, $80000000 is
// INT32_MIN), while decimal must stay within int32; leading spaces pass, but trailing blanks, tabs
// and line endings do not.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumberConversion,
    testing::Values(
        // line 1 of the version files
        Conversion{"1005", 1005}, Conversion{"  1005", 1005}, Conversion{"1005 ", {}},
        Conversion{"+1005", 1005}, Conversion{"-1", -1}, Conversion{"$3ED", 1005},
        Conversion{"0x3ed", 1005}, Conversion{"$FFFFFFFF", -1}, Conversion{"1.0.0.5", {}},
        Conversion{"2147483648", {}}, Conversion{"-2147483648", INT32_MIN},
        // decimal range and leading zeros
        Conversion{"2147483647", INT32_MAX}, Conversion{"-2147483649", {}},
        Conversion{"0000000000001005", 1005}, Conversion{"99999999999999999999", {}},
        // what may not stand around the digits
        Conversion{"", {}}, Conversion{"   ", {}}, Conversion{"\t1005", {}},
        Conversion{"1005\r\n", {}}, Conversion{"1005x", {}}, Conversion{"+", {}},
        Conversion{"-", {}}, Conversion{"+-1", {}}, Conversion{"- 1", {}}, Conversion{"١٢", {}},
        // hexadecimal forms
        Conversion{"x10", 16}, Conversion{"X10", 16}, Conversion{"0X10", 16}, Conversion{"$", {}},
        Conversion{"0x", {}}, Conversion{"$G", {}}, Conversion{"-$10", -16},
        Conversion{" $7FFFFFFF", INT32_MAX}, Conversion{"$80000000", INT32_MIN},
        Conversion{"-$80000000", INT32_MIN}, Conversion{"-$FFFFFFFF", 1},
        Conversion{"$000000000001", 1}, Conversion{"$100000000", {}}, Conversion{"0", 0},
        Conversion{"00x1", {}}));

// An absent number means VersionNumber must throw.
struct Version {
    std::string text;
    std::optional<int32_t> number;
};

void PrintTo(const Version& v, std::ostream* out) {
    *out << "'" << v.text << "'";
}

class VersionNumbers : public testing::TestWithParam<Version> {};

TEST_P(VersionNumbers, RunTheDigitsTogether) {
    const Version& v = GetParam();
    if (v.number) {
        EXPECT_EQ(VersionNumber(v.text), *v.number);
        return;
    }
    // The error names the text with its dots removed, e.g. '2147483648' for 21.4.7483.648.
    std::string dotless;
    for (char c : v.text)
        if (c != '.')
            dotless += c;
    try {
        VersionNumber(v.text);
        FAIL() << "converted '" << v.text << "'";
    } catch (const ConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + dotless + "' is not a valid integer value");
    }
}

// 3.0.65535.65535 runs together to 306553565535, beyond int32, so it must throw.
INSTANTIATE_TEST_SUITE_P(Texts, VersionNumbers,
                         testing::Values(Version{"1.0.0.5", 1005}, Version{"1.0.0.10", 10010},
                                         Version{"1.0.1.0", 1010}, Version{"1.10.0.0", 11000},
                                         Version{"2.0.0.0", 2000}, Version{"0.0.0.0", 0},
                                         Version{"21.4.7483.647", 2147483647},
                                         Version{"21.4.7483.648", {}}, Version{"", {}},
                                         Version{"3.0.65535.65535", {}}));

TEST(VersionNumbers, AreComparedAsPlainIntegersNotPartByPart) {
    EXPECT_GT(VersionNumber("1.0.0.10"), VersionNumber("1.0.1.0"));
    EXPECT_GT(VersionNumber("1.10.0.0"), VersionNumber("2.0.0.0"));
}

} // namespace
