#include "startup/command_line.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#endif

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
                    Split{"p \"open ended", {"open ended"}},
                    // "" inside quotes closes and reopens: the quotes vanish
                    Split{"p \"a\"\"b.tmp\"", {"ab.tmp"}}, Split{"p \"a\"\"b c\"", {"ab c"}},
                    // blanks, tabs and other codes up to 32 separate; runs of them count once
                    Split{"p \t a\tb  \x01 c \r\n", {"a", "b", "c"}},
                    // backslashes are ordinary characters, also before a quote
                    Split{"p C:\\ERP\\ \\\\server\\share", {"C:\\ERP\\", "\\\\server\\share"}},
                    Split{"p \"C:\\Meu ERP\\\" v.ini m.exe", {"C:\\Meu ERP\\", "v.ini", "m.exe"}},
                    Split{"p a\\\"b c\" d", {"a\\b c", "d"}},
                    Split{"p \"C:\\Meu ERP\\\\\" x", {"C:\\Meu ERP\\\\", "x"}},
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

// The child half of the test below: started with VUZURE_ARGUMENTS_OUT set, it writes the
// arguments it took from the system to that file, one per line.
TEST(ProgramArguments, WrittenForTheParent) {
    const char* out = std::getenv("VUZURE_ARGUMENTS_OUT");
    if (!out)
        return;
    const std::vector<std::string> original = testing::internal::GetArgvs();
    std::vector<const char*> argv;
    for (const auto& a : original)
        argv.push_back(a.c_str());
    std::ofstream file(out, std::ios::binary);
    for (const auto& a : program_arguments(static_cast<int>(argv.size()), argv.data()))
        file << a << '\n';
}

#ifdef _WIN32
// The ERP starts the updater through cmd.exe with a line it writes itself: the line reaches
// the program literally, and the program splits it by its own rule.
TEST(ProgramArguments, TakeTheLiteralLineFromCmd) {
    if (std::getenv("VUZURE_ARGUMENTS_OUT"))
        return; // this is the child
    wchar_t self[MAX_PATH];
    ASSERT_NE(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    wchar_t temp[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring out = std::wstring(temp) + L"vuzure_cmd_arguments.txt";
    DeleteFileW(out.c_str());
    ASSERT_TRUE(SetEnvironmentVariableW(L"VUZURE_ARGUMENTS_OUT", out.c_str()));
    std::wstring line =
        L"cmd.exe /c \"\"" + std::wstring(self) +
        L"\" --gtest_filter=ProgramArguments.WrittenForTheParent"
        L" /C \"C:\\Meu ERP\\\" v.ini \"a\"\"b.tmp\" a\\\"b c\" \"Pacote novo.tmp\"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableW(L"VUZURE_ARGUMENTS_OUT", nullptr);
    ASSERT_TRUE(started);
    WaitForSingleObject(pi.hProcess, 60000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::ifstream file(out.c_str(), std::ios::binary);
    ASSERT_TRUE(file) << "the child wrote no arguments";
    std::vector<std::string> got;
    for (std::string a; std::getline(file, a);)
        got.push_back(a);
    EXPECT_EQ(got, (std::vector<std::string>{"--gtest_filter=ProgramArguments.WrittenForTheParent",
                                             "/C", "C:\\Meu ERP\\", "v.ini", "ab.tmp", "a\\b c",
                                             "Pacote novo.tmp"}));
}
#endif

} // namespace
