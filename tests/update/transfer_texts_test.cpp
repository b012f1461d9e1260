// The transfer count's text and the package's name in TEMP.
#include "update/grouped_number.hpp"
#include "update/package_download.hpp"

#include <gtest/gtest.h>

namespace vuz::update {
namespace {

// Each case runs through group_thousands: 4194303 splits from the right into 4, 194 and 303. An
// empty separator leaves the digits joined, and a non-ASCII separator is inserted whole.
TEST(GroupedNumber, GroupsByThreesWithTheSeparator) {
    struct Case {
        uint64_t n;
        const char* sep;
        const char* text;
    } cases[] = {
        {0, ".", "0"},
        {999, ".", "999"},
        {1000, ".", "1.000"},
        {4882, ".", "4.882"},
        {4194303, ".", "4.194.303"},
        {1234567, ",", "1,234,567"},
        {1234567, "", "1234567"},
        {1000, "\u202f", "1\u202f000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(group_thousands(c.n, c.sep), c.text) << c.n;
    // transferred_text counts kilobytes of 1024 bytes and drops the fraction, so 5000000 / 1024 =
    // 4882.8 shows as 4.882 and 1023 bytes show as 0.
    EXPECT_EQ(transferred_text(5000000, "."), "Transferidos: 4.882 Kb");
    EXPECT_EQ(transferred_text(1023, "."), "Transferidos: 0 Kb");
}

// Only the last extension is replaced, so VOG.x.zip keeps .x. A name without an extension gains
// .tmp, and TMP comes out lower-case.
TEST(PackageDestination, ExtensionBecomesTmp) {
    struct Case {
        const char* package;
        const char* downloaded;
    } cases[] = {{"VOG.tmp", "VOG.tmp"},
                 {"VOG.exe", "VOG.tmp"},
                 {"VOG", "VOG.tmp"},
                 {"VOG.x.zip", "VOG.x.tmp"},
                 {"VOG.TMP", "VOG.tmp"}};
    for (const auto& c : cases)
        EXPECT_EQ(downloaded_package_name(c.package), c.downloaded);
}

} // namespace
} // namespace vuz::update
