#include "database/parameter_check.hpp"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* sql;
    bool passes;
};

TEST(ParameterCheck, ParametersOutsideQuotesAndCommentsFailTheStatement) {
    // In 'IT''S :X' the doubled quote stays inside the string, so the ":X" after it is still
    // quoted.
    const Case cases[] = {
        {"UPDATE PR010 SET CEP = 1\r\n\r\n", true},
        {"SELECT * FROM PR010 WHERE CEP = :CEP\r\n", false},
        {"SELECT * FROM PR010 WHERE CEP = ?CEP", false},
        {"SELECT * FROM PR010 WHERE CEP = ?", false},
        {"SELECT * FROM PR010 WHERE CEP = :", false},
        {"UPDATE PR010 SET FONE = ':X ?Y'", true},
        {"UPDATE PR010 SET FONE = 'IT''S :X'", true},
        {"UPDATE PR010 SET \"A:B\" = 1", true},
        {"/* :X ? */ UPDATE PR010 SET CEP = 1", true},
        {"UPDATE PR010 SET FONE = 'OPEN", false},
        {"UPDATE \"PR010 SET CEP = 1", false},
        {"UPDATE PR010 SET CEP = 1 /* OPEN", false},
        {"UPDATE PR010 SET CEP = 1 /* A */ :X", false},
        {"", false},
        {"\r\n", false},
        {"   \r\n\r\n", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vuz::db::passes_parameter_check(c.sql), c.passes) << c.sql;
}

} // namespace
