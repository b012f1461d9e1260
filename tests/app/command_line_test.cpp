#include "app/command_line.hpp"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace vuz;

namespace {

struct Split {
    std::string line;
    std::vector<std::string> arguments; // after the program name
};

void PrintTo(const Split& s, std::ostream* out) {
    *out << s.line;
}

class CommandLineSplit : public testing::TestWithParam<Split> {};

TEST_P(CommandLineSplit, FollowsTheSystemsRule) {
    EXPECT_EQ(split_command_line(GetParam().line), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineSplit,
    testing::Values(Split{"VUZure_zidarivozi.exe", {}}, Split{"", {}},
                    Split{"C:\\ERP\\VUZure_zidarivozi.exe /c modulo.tmp vmodulo.ini modulo.exe",
                          {"/c", "modulo.tmp", "vmodulo.ini", "modulo.exe"}},
                    // the program name: quoted with its blanks, no backslash rule
                    Split{"\"C:\\Meu ERP\\VUZure_zidarivozi.exe\" /C", {"/C"}},
                    Split{"\"C:\\Meu ERP\\\" /C", {"/C"}},
                    // quotes keep blanks and are dropped, also in mid-argument
                    Split{"p /C \"Pacote novo.tmp\" v.ini", {"/C", "Pacote novo.tmp", "v.ini"}},
                    Split{"p a\"b c\"d", {"ab cd"}}, Split{"p \"\"", {""}},
                    Split{"p \"open ended", {"open ended"}}, Split{"p \"a\"\"b\"", {"a\"b"}},
                    // blanks, tabs and other codes up to 32 separate; runs of them count once
                    Split{"p \t a\tb  \x01 c \r\n", {"a", "b", "c"}},
                    // backslashes are literal unless they run up to a quote
                    Split{"p C:\\ERP\\ \\\\server\\share", {"C:\\ERP\\", "\\\\server\\share"}},
                    Split{"p a\\\"b", {"a\"b"}}, Split{"p a\\\\\"b c\"", {"a\\b c"}},
                    Split{"p a\\\\\\\"b", {"a\\\"b"}},
                    Split{"p \"C:\\Meu ERP\\\\\" x", {"C:\\Meu ERP\\", "x"}},
                    // UTF-8 passes through
                    Split{"p Atualização", {"Atualização"}}));

TEST(CommandLineArguments, CountFromOneAndGiveEmptyBeyondTheEnd) {
    const std::vector<std::string> args{"/C", "a.tmp"};
    EXPECT_EQ(argument(args, 1), "/C");
    EXPECT_EQ(argument(args, 2), "a.tmp");
    EXPECT_EQ(argument(args, 3), "");
    EXPECT_EQ(argument(args, 0), "");
}

#ifndef _WIN32 // Windows programs split the raw command line instead, as tested above
TEST(CommandLineArguments, ComeFromArgvWhereTheSystemSplitsThem) {
    const char* argv[] = {"/opt/erp/VUZure_zidarivozi", "/C", "Pacote novo.tmp"};
    EXPECT_EQ(program_arguments(3, argv), (std::vector<std::string>{"/C", "Pacote novo.tmp"}));
}
#endif

// Run by CTest with VUZURE_EXPECT_SPLIT set, "--expect-split" and a few awkward arguments:
// the program's own arguments, as this build takes them from the system, come back unchanged.
TEST(ProgramArguments, SurviveTheTripThroughTheSystem) {
    if (!std::getenv("VUZURE_EXPECT_SPLIT"))
        return; // the run without arguments has nothing to compare
    const std::vector<std::string> original = testing::internal::GetArgvs();
    std::vector<const char*> argv;
    for (const auto& a : original)
        argv.push_back(a.c_str());
    const auto args = program_arguments(static_cast<int>(argv.size()), argv.data());
    auto marker = std::find(args.begin(), args.end(), "--expect-split");
    ASSERT_NE(marker, args.end());
    const std::vector<std::string> rest(marker + 1, args.end());
    EXPECT_EQ(rest, (std::vector<std::string>{"/C", "Pacote novo.tmp", "a\"b", "C:\\Meu ERP\\",
                                              "Atualização"}));
}

} // namespace
