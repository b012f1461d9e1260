// The Windows command interpreter's swap script stopped after each of its commands (the
// interpreter ends there, as when every process is killed at once), and then the start of
// the updater that follows. Also: the claimed package cannot be changed from outside until
// the script takes it over.
#include "core/utf8_path.hpp"
#include "platform/file_sha256.hpp"
#include "support/temp_dir.hpp"
#include "update/stub_programs.hpp"
#include "update/swap_journal.hpp"
#include "update/swap_recovery.hpp"
#include "update/swap_script.hpp"
#include "update/swap_step.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

namespace vuz::update {
namespace {

namespace fs = std::filesystem;

using test_stubs::new_program;
using test_stubs::old_program;

// Splits on \r\n, the line ending of batch_script's text; each line is kept without it.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Runs the batch file to its end (or its "exit") and waits for the interpreter.
void run_batch(const fs::path& file) {
    wchar_t system[MAX_PATH];
    // cmd.exe is taken from the system directory, so no PATH search decides which interpreter
    // runs; n is the length written into system.
    const UINT n = ::GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring interpreter = std::wstring(system, n) + L"\\cmd.exe";
    // /d skips AutoRun commands; with /s, /c strips only the outer quote pair, leaving the quoted
    // script path intact, spaces included.
    std::wstring command = L"\"" + interpreter + L"\" /d /s /c \"\"" + file.wstring() + L"\"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into its command line, hence the non-const buffer; the working
    // directory is the script's own folder.
    ASSERT_TRUE(::CreateProcessW(interpreter.c_str(), command.data(), nullptr, nullptr, FALSE,
                                 CREATE_NO_WINDOW, nullptr, file.parent_path().c_str(), &si, &pi));
    ::WaitForSingleObject(pi.hProcess, 60000);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
}

TEST(SwapPowerCutWine, EveryCutOfTheScriptEndsWithTheNewProgramAfterTheNextStart) {
    const std::string package = "VOG_20261217_2201_a1b2c3.tmp";
    const std::string backup = "VOG20261217_2201.exe";
    std::vector<std::string> script;
    // As in the POSIX test, cut runs from 0 to script.size(); at script.size() no exit is inserted
    // and the script runs whole.
    for (size_t cut = 0;; ++cut) {
        test::TempDir dir;
        const fs::path app = dir.path() / "VOG erp";
        fs::create_directories(app / "TEMP");
        // The folder is passed in UTF-8 with a trailing backslash.
        const std::string folder = path_utf8(app) + "\\";
        fs::copy_file(VUZURE_STUB_OLD, app / "VOG.exe");
        fs::copy_file(VUZURE_STUB_NEW, app / "TEMP" / package);

        SwapScriptInput in{folder, "VOG.exe", "VOG.tmp", "20261217_2201", 3};
        in.backup = backup;
        in.package_in_temp = package;
        in.journal = swap_journal_path(folder);
        // The batch script is told its own folder, here the temporary directory that holds it.
        in.script_folder = path_utf8(dir.path()) + "\\";
        if (script.empty())
            script = lines_of(batch_script(in));
        if (cut > script.size())
            break;
        SCOPED_TRACE("cut after line " + std::to_string(cut) + ": " +
                     (cut ? script[cut - 1] : std::string("(none)")));
        // The journal records step iniciado with the new program's size and the package's SHA-256.
        write_swap_journal(folder,
                           {"VOG.exe", backup, package, "VOG.tmp", new_program().size(),
                            platform::file_sha256(path_utf8(app / "TEMP" / package)), "iniciado"});
        std::string text;
        for (size_t i = 0; i < script.size(); ++i) {
            // exit ends the interpreter after cut lines, so no later command runs, as with a power
            // cut.
            if (i == cut)
                text += "exit\r\n";
            text += script[i] + "\r\n";
        }
        run_batch(dir.write(kBatchScriptName, text));

        const auto said = finish_interrupted_swap(folder);
        std::string log;
        for (const auto& line : said)
            log += line + "\n";
        ASSERT_TRUE(fs::exists(app / "VOG.exe")) << log;
        EXPECT_EQ(test::read_file(app / "VOG.exe"), new_program()) << log;
        EXPECT_EQ(test::read_file(app / backup), old_program()) << log;
        EXPECT_FALSE(fs::exists(app / "VOG.tmp")) << log;
        EXPECT_FALSE(fs::exists(app / "TEMP" / package)) << log;
        EXPECT_FALSE(fs::exists(app / kSwapJournalName)) << log;
    }
}

TEST(SwapPowerCutWine, TheClaimedPackageCannotBeReplacedUntilGivenBack) {
    test::TempDir dir;
    const fs::path app = dir.path() / "VOG erp";
    fs::create_directories(app / "TEMP");
    fs::copy_file(VUZURE_STUB_NEW, app / "TEMP" / "VOG.tmp");
    RunContext ctx;
    ctx.AppFolder = path_utf8(app) + "\\";
    ctx.TargetExe = "VOG.exe";
    ctx.PackageName = "VOG.tmp";

    // Claiming moves the package to another name in TEMP, so VOG.tmp is gone while the claim
    // lasts.
    ClaimedPackage claimed(ctx);
    ASSERT_NE(claimed.name(), "VOG.tmp");
    EXPECT_FALSE(fs::exists(app / "TEMP" / "VOG.tmp"));
    const fs::path own = app / "TEMP" / fs::u8path(claimed.name());
    // Written, renamed over or deleted by another program: each refused.
    HANDLE writer = ::CreateFileW(own.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
    // Opening for write, even offering read and write sharing, must fail while the claim holds the
    // file.
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    // Closed only if the open succeeded, so the handle does not stay open during the later checks.
    if (writer != INVALID_HANDLE_VALUE)
        ::CloseHandle(writer);
    const fs::path planted = dir.write("planted.exe", "planted");
    // Neither replacing the claimed file by rename nor deleting it may succeed.
    EXPECT_FALSE(::MoveFileExW(planted.c_str(), own.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(::DeleteFileW(own.c_str()));
    // The checks still read it.
    EXPECT_EQ(test::read_file(own), new_program());

    // give_back returns the package, bytes unchanged, to its name VOG.tmp.
    claimed.give_back();
    EXPECT_EQ(test::read_file(app / "TEMP" / "VOG.tmp"), new_program());
}

} // namespace
} // namespace vuz::update
