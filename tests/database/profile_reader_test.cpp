/*
 * Runs read_profile_string over a table of INI files, each written to a temporary folder. Section
 * and key names match without regard to case, and blanks around values are trimmed. One pair of
 * matching quotes is removed, and the first matching section and key win. Values are cut at 2047
 * bytes. UTF-16 and UTF-8 byte order marks are honoured, and CR, LF or mixed line ends all work.
 * Other bytes are read as a single-byte code page and returned as UTF-8.
 */
#include "platform/profile_reader.hpp"
#include "support/temp_dir.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

using vuz::platform::read_profile_string;

// A file in UTF-16 as Notepad saves it, from text given as UTF-16.
std::string utf16le(const char* mark, std::u16string_view text) {
    // The caller supplies the mark, then each code unit is written low byte first; for example "ç"
    // (0x00E7) gives the bytes E7 00.
    std::string out = mark;
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

std::string utf16be(std::u16string_view text) {
    // The FE FF mark is always written here, and each code unit goes high byte first, so "ç" gives
    // 00 E7.
    std::string out = "\xFE\xFF";
    for (char16_t c : text) {
        out += static_cast<char>(c >> 8);
        out += static_cast<char>(c & 0xFF);
    }
    return out;
}

struct Case {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    std::string value;
};

TEST(ProfileReader, ReadsValuesWithTheSystemReadersRules) {
    vuz::test::TempDir dir;
    // Some cases are easy to miss. A second section with the same name is not searched. With a
    // repeated key, the first value wins. A NUL ends the value, so in "\"ab\0c\"" the closing
    // quote is never seen and the opening quote stays. A quoted key name does not match the bare
    // name. Bytes 0x81 and 0x8D map to the code points of the same number.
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
        // Where a hand-written reader easily goes its own way; the same table runs against the
        // system's reader in the Windows build.
        {"second section of the same name",
         "[SISCONF]\r\nServidor=a\r\n[SISCONF]\r\nDataBase=b\r\n", "SISCONF", "DataBase", ""},
        {"same key twice", "[SISCONF]\r\nServidor=a\r\nServidor=b\r\n", "SISCONF", "Servidor", "a"},
        {"UTF-16LE with its mark",
         utf16le("\xFF\xFE", u"[SISCONF]\r\nDataBase=C:\\Pasta ação\\x.fdb\r\n"), "SISCONF",
         "DataBase", "C:\\Pasta ação\\x.fdb"},
        {"UTF-16BE with its mark", utf16be(u"[SISCONF]\r\nServidor=srv ç\r\n"), "SISCONF",
         "Servidor", "srv ç"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF[SISCONF]\r\nServidor=ç\r\n", "SISCONF", "Servidor",
         "ç"},
        {"CR line ends", "[SISCONF]\rServidor=srv\rDataBase=db\r", "SISCONF", "DataBase", "db"},
        {"CR ends after the last LF", "[X]\nA=1\n[SISCONF]\rDataBase=db\r", "SISCONF", "DataBase",
         "db"},
        {"CR inside an LF line", "[SISCONF]\nServidor=a\rDataBase=b\n", "SISCONF", "DataBase", "b"},
        {"CR then LF ends", "[SISCONF]\rA=1\nB=2", "SISCONF", "B", "2"},
        {"Ctrl+Z is a blank", "[SISCONF]\r\nA= \x1a x \x1a\r\n", "SISCONF", "A", "x"},
        {"no-break space is not", "[SISCONF]\r\nA=\xA0x\xA0\r\n", "SISCONF", "A", "\u00A0x\u00A0"},
        {"blanks in the brackets", "[ SISCONF ]\r\nA=x\r\n", "SISCONF", "A", "x"},
        {"text after the bracket", "[SISCONF]x\r\nA=x\r\n", "SISCONF", "A", "x"},
        {"unclosed bracket", "[SISCONF\r\nA=x\r\n", "SISCONF", "A", ""},
        {"quoted key names stay quoted", "[SISCONF]\r\n\"A\"=x\r\n", "SISCONF", "A", ""},
        {"unassigned code page bytes", "[SISCONF]\r\nA=\x81\x8d\r\n", "SISCONF", "A",
         "\u0081\u008D"},
        {"code page bytes", "[SISCONF]\r\nDataBase=C:\\\x80 ERP\\a\xE7\xE3o.fdb\r\n", "SISCONF",
         "DataBase", "C:\\€ ERP\\ação.fdb"},
        {"NUL inside a value", std::string("[SISCONF]\r\nDataBase=ab\0cd\r\n", 27), "SISCONF",
         "DataBase", "ab"},
        {"NUL inside quotes", std::string("[SISCONF]\r\nDataBase=\"ab\0c\"\r\n", 28), "SISCONF",
         "DataBase", "\"ab"},
    };
    for (const auto& c : cases) {
        // Every case writes the same file name again, so each read sees only that case's file.
        auto path = dir.write("ConfigPersonal.ini", c.file);
        EXPECT_EQ(read_profile_string(path.string(), c.section, c.key), c.value) << c.name;
    }
}

// A missing file gives the same empty text as a missing section or key.
TEST(ProfileReader, MissingFileGivesTheEmptyText) {
    vuz::test::TempDir dir;
    EXPECT_EQ(
        read_profile_string((dir.path() / "ConfigPersonal.ini").string(), "SISCONF", "Servidor"),
        "");
}

} // namespace
