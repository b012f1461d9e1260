#include "log/log_rotation.hpp"
#include "log/log_writer.hpp"
#include "log/secret_scrubber.hpp"
#include "log/update_log.hpp"
#include "support/temp_dir.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

using namespace vuz;
using vuz::test::read_file;
using vuz::test::TempDir;

namespace {

struct ScrubCase {
    std::vector<std::string> secrets;
    std::string text;
    std::string expected;
};

void PrintTo(const ScrubCase& c, std::ostream* os) {
    *os << c.expected.substr(0, 80);
}

class ScrubberTest : public ::testing::TestWithParam<ScrubCase> {};

TEST_P(ScrubberTest, MasksEveryFormOfEverySecret) {
    log::SecretScrubber scrubber;
    for (const auto& s : GetParam().secrets)
        scrubber.add(s);
    EXPECT_EQ(scrubber.scrub(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScrubberTest,
    ::testing::Values(
        ScrubCase{{"Segredo#Ftp13"},
                  "PASS Segredo#Ftp13 and again Segredo#Ftp13",
                  "PASS ******** and again ********"},
        // As a library's text in ISO-8859-1 carries it, and as an address carries it.
        ScrubCase{{"senhaçã"}, "login senha\xE7\xE3 refused", "login ******** refused"},
        ScrubCase{{"p@ss w"}, "ftp://u:p%40ss%20w@host/", "ftp://u:********@host/"},
        // A secret that holds another is masked whole.
        ScrubCase{{"abc", "abcdef"}, "x abcdef y abc", "x ******** y ********"},
        ScrubCase{{"", "key"}, "no secret here but key", "no secret here but ********"},
        ScrubCase{{}, "nothing to hide", "nothing to hide"},
        // Whole values only: a one-letter password masks that letter standing alone, never
        // every word that holds it; a secret is not cut out of a longer word either.
        ScrubCase{{"a"}, "PASS a: falha ao conectar", "PASS ********: falha ao conectar"},
        ScrubCase{{"a"}, "Atualização iniciada na pasta", "Atualização iniciada na pasta"},
        ScrubCase{{"7"}, "porta 2170, senha 7", "porta 2170, senha ********"},
        ScrubCase{{"abc"}, "abcd xabc abc", "abcd xabc ********"},
        // Where a secret begins or ends with a sign, the sign is its edge.
        ScrubCase{{"#x"}, "a#x #x", "a******** ********"},
        ScrubCase{{"s3cr3t"}, "ftp://u:s3cr3t@h/ (s3cr3t)", "ftp://u:********@h/ (********)"}));

std::string only_line_text(const std::string& file) {
    // "yyyy-mm-dd hh:mm:ss " before each line's text.
    static const std::regex stamp(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} )");
    std::smatch m;
    EXPECT_TRUE(std::regex_search(file, m, stamp)) << file;
    std::string text = m.suffix();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

struct LineCase {
    std::string text;
    std::string expected;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.expected.substr(0, 80);
}

class WriterTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(WriterTest, WritesOneStampedUtf8LineWithoutTheSecret) {
    TempDir dir;
    const auto path = dir.path() / "u.log";
    log::SecretScrubber scrubber;
    scrubber.add("Tr0ub4dor");
    log::LogWriter writer(path.string(), scrubber);
    writer.write(GetParam().text);
    const std::string file = read_file(path);
    EXPECT_EQ(only_line_text(file), GetParam().expected);
    EXPECT_EQ(file.find("Tr0ub4dor"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriterTest,
    ::testing::Values(
        LineCase{"Início: atualização", "Início: atualização"},
        // A library's multi-line error stays on its line; controls cannot forge a line.
        LineCase{"Dynamic SQL Error\nSQL error code = -204\r\nTable unknown",
                 "Dynamic SQL Error | SQL error code = -204 | Table unknown"},
        LineCase{"a\x01"
                 "b\x1b[2Jc",
                 "a?b?[2Jc"},
        // Bytes that are no UTF-8 are read as ISO-8859-1.
        LineCase{"Atualiza\xE7\xE3o", "Atualização"},
        LineCase{"user=SYSDBA password=Tr0ub4dor", "user=SYSDBA password=********"},
        LineCase{"senha Tr0ub4dor\nem duas linhas Tr0ub4dor",
                 "senha ******** | em duas linhas ********"},
        // DEL and the C1 controls, raw or as UTF-8, are controls like the others.
        LineCase{"a\x7F"
                 "b\x9B"
                 "2Jc\xC2\x85"
                 "d\xC2\xA0"
                 "e",
                 "a?b?2Jc?d\u00A0e"},
        // A reply of megabytes leaves its start, cut at a character's boundary.
        LineCase{"220 " + std::string(log::kLogLineLimit - 5, 'x') + "\u00E7" +
                     std::string(1024 * 1024, 'y'),
                 "220 " + std::string(log::kLogLineLimit - 5, 'x') + " [... " +
                     std::to_string(1024 * 1024 + 2) + " bytes omitted]"},
        LineCase{std::string(log::kLogLineLimit, 'z'), std::string(log::kLogLineLimit, 'z')}));

TEST(LogWriter, AppendsLineAfterLine) {
    TempDir dir;
    const auto path = dir.write("u.log", "the older block\n");
    log::LogWriter writer(path.string(), {});
    writer.write("first");
    writer.write("second");
    const std::string file = read_file(path);
    EXPECT_EQ(file.rfind("the older block\n", 0), 0u);
    EXPECT_LT(file.find(" first"), file.find(" second"));
}

TEST(LogWriter, AFileThatCannotBeWrittenCostsOnlyItsLines) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "a folder.log");
    for (const auto& path : {dir.path() / "a folder.log", dir.path() / "missing" / "u.log"}) {
        log::LogWriter writer(path.string(), {});
        EXPECT_NO_THROW(writer.write("lost"));
        EXPECT_FALSE(std::filesystem::is_regular_file(path));
    }
}

struct RotationCase {
    std::uintmax_t size;
    bool older_present;
    bool rotates;
};

void PrintTo(const RotationCase& c, std::ostream* os) {
    *os << c.size << " bytes" << (c.older_present ? ", an older log" : "");
}

class RotationTest : public ::testing::TestWithParam<RotationCase> {};

TEST_P(RotationTest, PastOneMebibyteTheLogBecomesTheOlderOne) {
    TempDir dir;
    const auto path = dir.path() / "VUZure_zidarivozi.log";
    const auto older = dir.path() / "VUZure_zidarivozi.log.1";
    const std::string content(GetParam().size, 'x');
    dir.write(path.filename().string(), content);
    if (GetParam().older_present)
        dir.write(older.filename().string(), "the oldest");
    log::open(path.string(), {});
    log::record("Início");
    log::close();
    const std::string now = read_file(path);
    if (GetParam().rotates) {
        EXPECT_EQ(read_file(older), content);
        EXPECT_EQ(now.find('x'), std::string::npos);
        EXPECT_NE(now.find(" Início"), std::string::npos);
    } else {
        EXPECT_EQ(now.rfind(content, 0), 0u);
        EXPECT_EQ(std::filesystem::exists(older), GetParam().older_present);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RotationTest,
                         ::testing::Values(RotationCase{0, false, false},
                                           RotationCase{log::kRotationSize, true, false},
                                           RotationCase{log::kRotationSize + 1, false, true},
                                           RotationCase{log::kRotationSize + 1, true, true}));

TEST(UpdateLog, AnEmptyPathTurnsTheLogOff) {
    TempDir dir;
    log::open("", {});
    log::record("nowhere");
    log::finish("end");
    EXPECT_TRUE(log::current_path().empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(UpdateLog, TheFirstOutcomeIsTheEndThatStands) {
    TempDir dir;
    const auto path = dir.path() / "u.log";
    for (const auto& [outcomes, expected] :
         std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{}, "Fim: janela fechada"},
             {{"pedido pelo usuário (Fechar)", "atualização interrompida: Disconnected."},
              "Fim: pedido pelo usuário (Fechar)"}}) {
        std::filesystem::remove(path);
        log::open(path.string(), {});
        for (const auto& outcome : outcomes)
            log::set_outcome(outcome);
        log::finish("janela fechada");
        log::close();
        EXPECT_EQ(only_line_text(read_file(path)), expected);
    }
}

} // namespace
