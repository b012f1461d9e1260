// Which way the announced tag lies from the database's: numbered tags move forward only.
#include "database/tag_order.hpp"

#include <gtest/gtest.h>

namespace {

using vuz::db::TagStep;

TEST(TagOrder, NumberedTagsCompareByNumberAndOthersAsExactText) {
    const struct {
        const char* database;
        const char* announced;
        TagStep step;
    } cases[] = {
        {"BASE/0002", "BASE/0002", TagStep::Same},
        {"BASE/0001", "BASE/0002", TagStep::Forward},
        {"BASE/0003", "BASE/0002", TagStep::Backward},
        {"BASE/0009", "BASE/0010", TagStep::Forward},
        {"BASE/10", "BASE/0009", TagStep::Backward},
        {"BASE/2", "BASE/0002", TagStep::Same},
        {"BASE/0", "BASE/0000", TagStep::Same},
        // Numbers longer than any integer type still compare.
        {"BASE/100000000000000000000000", "BASE/99999999999999999999999", TagStep::Backward},
        // Not "BASE/" and digits on both sides: exact text, any difference runs the script.
        {"", "BASE/0002", TagStep::Forward},
        {"BASE/0003", "", TagStep::Forward},
        {"base/0003", "BASE/0002", TagStep::Forward},
        {"BASE/0003 ", "BASE/0002", TagStep::Forward},
        {"BASE/0003", "BASE/0002a", TagStep::Forward},
        {"BASE/", "BASE/0002", TagStep::Forward},
        {"BASE/2020/08", "BASE/2020/07", TagStep::Forward},
        {"BASE/2020/07", "BASE/2020/07", TagStep::Same},
        {"BASE/+3", "BASE/2", TagStep::Forward},
        {"VERSAO7", "VERSAO7", TagStep::Same},
        {"VERSAO8", "VERSAO7", TagStep::Forward},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vuz::db::tag_step(c.database, c.announced), c.step)
            << "\"" << c.database << "\" -> \"" << c.announced << "\"";
}

} // namespace
