// Which file the update log goes to when the LogFile setting names a path the swap script's
// code page cannot hold.
#include "startup/log_file_choice.hpp"

#include <gtest/gtest.h>

namespace vuz {
namespace {

TEST(LogFileChoice, APathTheBatchScriptCannotHoldGivesWayToTheDefaultLog) {
    const std::string folder = "C:\\VOG erp\\";
    const std::string default_log = folder + "VUZure_zidarivozi.log";
    const struct {
        const char* configured;
        bool batch;
        std::string path;
        bool warned;
    } cases[] = {
        {"C:\\Registros\\журнал.log", true, default_log, true}, // no OEM page of ours has Cyrillic
        {"C:\\Registros\\médico.log", true, "C:\\Registros\\médico.log", false},
        {"C:\\Registros\\atualização.log", false, "C:\\Registros\\atualização.log", false},
        {"", true, "", false}, // the log stays off
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configured);
        const LogFileChoice choice = choose_log_file(c.configured, folder, c.batch);
        EXPECT_EQ(choice.path, c.path);
        if (c.warned)
            EXPECT_EQ(choice.warning, std::string("Aviso: o arquivo de registro \"") +
                                          c.configured +
                                          "\" tem caracteres que o script de atualização não "
                                          "pode conter; o registro vai para \"" +
                                          default_log + "\"");
        else
            EXPECT_EQ(choice.warning, "");
    }
}

} // namespace
} // namespace vuz
