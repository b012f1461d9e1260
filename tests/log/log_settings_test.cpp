#include "core/settings.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>

using namespace vuz;

namespace {

const std::string kRequired = "UpdateSite=http://127.0.0.1:8080/\n"
                              "SupportAddress=suporte.example\n"
                              "FtpHost=127.0.0.1\n"
                              "FtpUser=vog\n"
                              "FtpPassword=Segredo#Ftp13\n"
                              "DbPassword=segredoDB\n";

struct LogFileCase {
    std::string file_line; // added to the settings file; empty: none
    std::optional<std::string> variable;
    std::string expected; // "<folder>" stands for the program's folder
};

void PrintTo(const LogFileCase& c, std::ostream* os) {
    *os << "file \"" << c.file_line.substr(0, c.file_line.find('\n')) << "\", variable "
        << (c.variable ? "\"" + *c.variable + "\"" : std::string("unset"));
}

class LogFileSetting : public ::testing::TestWithParam<LogFileCase> {};

TEST_P(LogFileSetting, NamesTheLogOrTurnsItOff) {
    test::TempDir dir;
    const std::string folder = dir.path().string() + "/";
    dir.write("VUZure_zidarivozi.settings", kRequired + GetParam().file_line);
    // The environment the loader is handed holds at most the log's variable.
    const std::optional<std::string> variable = GetParam().variable;
    const auto environment = [variable](const std::string& name) {
        return name == "VUZURE_LOG_FILE" ? variable : std::nullopt;
    };
    std::string expected = GetParam().expected;
    if (expected.rfind("<folder>", 0) == 0)
        expected = folder + expected.substr(8);
    EXPECT_EQ(load_settings(folder, environment).LogFile, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogFileSetting,
    ::testing::Values(LogFileCase{"", std::nullopt, "<folder>VUZure_zidarivozi.log"},
                      LogFileCase{"LogFile=logs/u.log\n", std::nullopt, "<folder>logs/u.log"},
                      LogFileCase{"LogFile=/var/log/vuz.log\n", std::nullopt, "/var/log/vuz.log"},
                      LogFileCase{"LogFile=\n", std::nullopt, ""},
                      LogFileCase{"LogFile=/var/log/vuz.log\n", "/tmp/other.log", "/tmp/other.log"},
                      // Set but empty: the log is off, whatever the file says.
                      LogFileCase{"LogFile=/var/log/vuz.log\n", "", ""}));

TEST(SecretSettings, AreThePasswords) {
    Settings s;
    s.FtpPassword = "ftp-secret";
    s.DbPassword = "db-secret";
    s.FtpUser = "vog";
    EXPECT_EQ(secret_settings(s), (std::vector<std::string>{"ftp-secret", "db-secret"}));
}

} // namespace
