#include "platform/profile_reader.hpp"
#include "support/temp_dir.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

using vuz::platform::read_profile_string;

struct Case {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    std::string value;
};

TEST(ProfileReader, ReadsValuesWithTheSystemReadersRules) {
    vuz::test::TempDir dir;
    const Case cases[] = {
        {"plain", "[SISCONF]\r\nServidor=srv\r\n", "SISCONF", "Servidor", "srv"},
        {"case of names", "[sisconf]\r\nSERVIDOR=srv\r\n", "SISCONF", "Servidor", "srv"},
        {"blanks around", "[SISCONF]\r\n  DataBase =  C:\\a b\\x.fdb  \r\n", "SISCONF", "DataBase",
         "C:\\a b\\x.fdb"},
        {"double quotes", "[SISCONF]\r\nDataBase=\" x \"\r\n", "SISCONF", "DataBase", " x "},
        {"single quotes", "[SISCONF]\r\nDataBase='x'\r\n", "SISCONF", "DataBase", "x"},
        {"one pair only", "[SISCONF]\r\nDataBase=\"\"x\"\"\r\n", "SISCONF", "DataBase", "\"x\""},
        {"unmatched quotes stay", "[SISCONF]\r\nDataBase=\"x'\r\n", "SISCONF", "DataBase", "\"x'"},
        {"key of another section", "[OUTRA]\r\nServidor=a\r\n[SISCONF]\r\nX=1\r\n", "SISCONF",
         "Servidor", ""},
        {"missing section", "[OUTRA]\r\nServidor=a\r\n", "SISCONF", "Servidor", ""},
        {"cut at 2047", "[SISCONF]\r\nDataBase=" + std::string(3000, 'p') + "\r\n", "SISCONF",
         "DataBase", std::string(2047, 'p')},
        {"LF line ends", "[SISCONF]\nServidor=srv\nDataBase=db\n", "SISCONF", "DataBase", "db"},
    };
    for (const auto& c : cases) {
        auto path = dir.write("ConfigPersonal.ini", c.file);
        EXPECT_EQ(read_profile_string(path.string(), c.section, c.key), c.value) << c.name;
    }
}

TEST(ProfileReader, MissingFileGivesTheEmptyText) {
    vuz::test::TempDir dir;
    EXPECT_EQ(
        read_profile_string((dir.path() / "ConfigPersonal.ini").string(), "SISCONF", "Servidor"),
        "");
}

} // namespace
