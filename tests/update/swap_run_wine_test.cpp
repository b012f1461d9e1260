// The swap script run for real by the Windows command interpreter, started hidden as the
// updater starts it.
#include "platform/local_time.hpp"
#include "platform/script_launcher.hpp"
#include "support/temp_dir.hpp"
#include "support/wait.hpp"
#include "update/current_dir.hpp"
#include "update/stub_programs.hpp"
#include "update/swap_names.hpp"
#include "update/swap_script.hpp"
#include "update/swap_step.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

namespace vuz::update {
namespace {

namespace fs = std::filesystem;

std::string utf8(const fs::path& p) {
    const auto s = p.u8string();
    return std::string(s.begin(), s.end());
}

using test::wait_until;

using test_stubs::new_program;
using test_stubs::old_program;

// A program folder with the installed stand-in and the package in TEMP, and the updater's
// current directory elsewhere.
struct Installation {
    test::TempDir dir;
    fs::path app;
    fs::path work;
    RunContext ctx;

    explicit Installation(const std::string& folder, const std::string& cwd = "cwd") {
        app = dir.path() / fs::u8path(folder);
        work = dir.path() / fs::u8path(cwd);
        fs::create_directories(app / "TEMP");
        fs::create_directories(work);
        fs::copy_file(VUZURE_STUB_OLD, app / "VOG.exe");
        fs::copy_file(VUZURE_STUB_NEW, app / "TEMP" / "VOG.tmp");
        ctx.AppFolder = utf8(app) + "\\";
        ctx.TargetExe = "VOG.exe";
        ctx.PackageName = "VOG.tmp";
    }
    std::optional<fs::path> backup() const {
        for (const auto& e : fs::directory_iterator(app))
            if (e.path().filename().string().starts_with("VOG20"))
                return e.path();
        return std::nullopt;
    }
    bool script_gone() const {
        return wait_until([&] { return !fs::exists(work / kBatchScriptName); });
    }
    // The end of a whole swap: the script gone, the new program under its name and started,
    // the old one in the dated backup, nothing left in TEMP.
    void expect_swapped() const {
        ASSERT_TRUE(script_gone());
        EXPECT_TRUE(wait_until([&] { return fs::exists(app / "VOG.exe.ran"); }));
        EXPECT_EQ(test::read_file(app / "VOG.exe"), new_program());
        EXPECT_FALSE(fs::exists(app / "TEMP" / "VOG.tmp"));
        const auto kept = backup();
        ASSERT_TRUE(kept);
        EXPECT_EQ(test::read_file(*kept), old_program());
    }
};

// A handle that keeps the file open without delete sharing: the file cannot be renamed.
class HeldOpen {
  public:
    explicit HeldOpen(const fs::path& p)
        : h_(::CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr)) {}
    ~HeldOpen() { release(); }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
    void release() {
        if (ok())
            ::CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

  private:
    HANDLE h_;
};

TEST(SwapRunWine, ReplacesTheProgramKeepsABackupRunsTheNewOneAndDeletesItself) {
    for (const char* folder : {"VOG erp", "100% VOG"}) {
        // The script is written to, started in and deleted from a folder of the same kind.
        Installation inst(folder, std::string(folder) + " cwd");
        test::CurrentDir here(inst.work);
        write_and_start_swap_script(inst.ctx, utf8(inst.work / "updater.exe"));
        SCOPED_TRACE(folder);
        inst.expect_swapped();
    }
}

TEST(SwapRunWine, TheScriptRunsByItsOwnPathNeverOneBesideTheRunningProgram) {
    // A script of the same name in the folder of the running program, which a search for
    // the bare name would take before the current directory's.
    wchar_t module[MAX_PATH];
    ASSERT_GT(::GetModuleFileNameW(nullptr, module, MAX_PATH), 0u);
    const fs::path planted = fs::path(module).parent_path() / kBatchScriptName;
    Installation inst("VOG erp");
    const fs::path marker = inst.dir.path() / "planted-ran.txt";
    {
        std::ofstream out(planted, std::ios::binary);
        out << "echo planted>\"" << utf8(marker) << "\"\r\n";
    }
    struct Remove {
        fs::path p;
        ~Remove() { fs::remove(p); }
    } remove_planted{planted};

    test::CurrentDir here(inst.work);
    write_and_start_swap_script(inst.ctx, utf8(inst.work / "updater.exe"));
    inst.expect_swapped();
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(fs::exists(planted)); // never run, so never deleted either
}

// Whether a process of that program file name runs now.
bool process_running(const std::wstring& exe_name) {
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more && !found;
         more = ::Process32NextW(snapshot, &entry))
        found = ::lstrcmpiW(entry.szExeFile, exe_name.c_str()) == 0;
    ::CloseHandle(snapshot);
    return found;
}

TEST(SwapRunWine, WaitsWhileTheProgramIsHeldOpenThenSwaps) {
    Installation inst("VOG erp");
    // The installed program still running, and its file held open for a few seconds.
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring cmd = L"\"" + (inst.app / "VOG.exe").wstring() + L"\" --hold 5";
    ASSERT_TRUE(::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &si, &pi));
    ::CloseHandle(pi.hThread);
    ASSERT_TRUE(wait_until([&] { return fs::exists(inst.app / "VOG.exe.ran"); }));
    fs::remove(inst.app / "VOG.exe.ran");
    HeldOpen held(inst.app / "VOG.exe");
    ASSERT_TRUE(held.ok());

    test::CurrentDir here(inst.work);
    write_and_start_swap_script(inst.ctx, utf8(inst.work / "updater.exe"));
    // The script has failed to move the held program once and waits between attempts.
    EXPECT_TRUE(wait_until([&] { return process_running(L"ping.exe"); }));
    EXPECT_TRUE(fs::exists(inst.work / kBatchScriptName)); // still waiting
    EXPECT_EQ(test::read_file(inst.app / "VOG.exe"), old_program());
    EXPECT_FALSE(inst.backup());
    held.release();

    inst.expect_swapped();
    ::WaitForSingleObject(pi.hProcess, 10000);
    ::CloseHandle(pi.hProcess);
}

// An environment variable changed for the processes started meanwhile, and put back.
class ScopedVariable {
  public:
    ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
        wchar_t old[32767];
        const DWORD n = ::GetEnvironmentVariableW(name, old, 32767);
        if (n > 0 && n < 32767)
            old_ = std::wstring(old, n);
        ::SetEnvironmentVariableW(name, value.c_str());
    }
    ~ScopedVariable() { ::SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    const wchar_t* name_;
    std::optional<std::wstring> old_;
};

TEST(SwapRunWine, AttemptsWaitWithPingWhenPathHoldsNone) {
    // While the program is held, the script waits between its attempts with the system's ping,
    // whatever PATH says. (Where even that cannot run it starts the updater with /W; Wine gives
    // every new process its own SystemRoot again, so that case cannot be staged here.)
    Installation inst("VOG erp");
    std::optional<HeldOpen> held(std::in_place, inst.app / "VOG.exe");
    ASSERT_TRUE(held->ok());
    test::CurrentDir here(inst.work);
    {
        const fs::path empty = inst.dir.path() / "empty";
        fs::create_directories(empty);
        ScopedVariable path(L"PATH", empty.wstring());
        write_and_start_swap_script(inst.ctx, utf8(inst.work / "updater.exe"));
    }

    EXPECT_TRUE(wait_until([&] { return process_running(L"ping.exe"); }));
    EXPECT_TRUE(fs::exists(inst.work / kBatchScriptName)); // still trying
    EXPECT_FALSE(inst.backup());
    held.reset();

    inst.expect_swapped();
}

TEST(SwapRunWine, TakenBackupNameGivesUpLeavingEverythingInPlace) {
    Installation inst("VOG erp");
    const std::string stamp = time_stamp(platform::local_now());
    const fs::path taken = inst.app / backup_name("VOG.exe", stamp);
    inst.dir.write(utf8(fs::relative(taken, inst.dir.path())), "earlier backup");
    test::CurrentDir here(inst.work);
    SwapScriptInput in{inst.ctx.AppFolder, "VOG.exe", "VOG.tmp", stamp, 3};
    write_script_file(kBatchScriptName, batch_script(in));
    platform::start_script_hidden(kBatchScriptName);

    ASSERT_TRUE(inst.script_gone());
    EXPECT_EQ(test::read_file(inst.app / "VOG.exe"), old_program());
    EXPECT_EQ(test::read_file(taken), "earlier backup");
    EXPECT_EQ(test::read_file(inst.app / "TEMP" / "VOG.tmp"), new_program());
    EXPECT_FALSE(fs::exists(inst.app / "VOG.exe.ran"));
}

TEST(SwapRunWine, AccentedFolderIsSwapped) {
    // cmd.exe reads the script in the OEM code page, where this folder's bytes differ from
    // the ANSI ones.
    Installation inst("Café Ñ");
    test::CurrentDir here(inst.work);
    write_and_start_swap_script(inst.ctx, utf8(inst.work / "updater.exe"));
    inst.expect_swapped();
}

TEST(SwapRunWine, PackageMissingOrHeldLeavesTheOldProgramUnderItsName) {
    struct Case {
        const char* fault;
        const char* log_line;
    } cases[] = {
        {"missing", "desistencia: pacote ausente em TEMP"},
        {"held without sharing", "programa anterior restaurado"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        Installation inst("VOG erp");
        const std::string fault = c.fault;
        if (fault == "missing")
            fs::remove(inst.app / "TEMP" / "VOG.tmp");
        std::optional<HeldOpen> held;
        if (fault == "held without sharing")
            held.emplace(inst.app / "TEMP" / "VOG.tmp");
        test::CurrentDir here(inst.work);
        const std::string log = utf8(inst.work / "swap.log");
        write_and_start_swap_script(inst.ctx, "", log);

        ASSERT_TRUE(inst.script_gone());
        EXPECT_EQ(test::read_file(inst.app / "VOG.exe"), old_program());
        EXPECT_FALSE(inst.backup());
        EXPECT_FALSE(fs::exists(inst.app / "VOG.tmp"));
        if (held) {
            held->release();
            EXPECT_EQ(test::read_file(inst.app / "TEMP" / "VOG.tmp"), new_program());
        }
        const std::string noted = test::read_file(inst.work / "swap.log");
        EXPECT_NE(noted.find(c.log_line), std::string::npos) << noted;
    }
}

// The command interpreter refuses a share's folder (\\server\share) as its current one and
// runs the script from the Windows folder instead. Started from another folder, the script
// still deletes itself, not a file of its name there, and starts the new program, or the
// updater when it gives up.
TEST(SwapRunWine, RunFromAnotherFolderDeletesItselfAndStartsThePrograms) {
    struct Case {
        const char* folder;
        bool package_missing;
        const char* started;           // the stand-in the script starts
        std::vector<std::string> args; // the arguments it gets
    };
    const Case cases[] = {
        {"VOG erp", false, "VOG.exe", {}},
        {"100% VOG", false, "VOG.exe", {}},
        {"100% VOG", true, "updater.exe", {"/F", "2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + (c.package_missing ? ", package missing" : ""));
        Installation inst(c.folder, std::string(c.folder) + " cwd");
        if (c.package_missing)
            fs::remove(inst.app / "TEMP" / "VOG.tmp");
        const fs::path updater = inst.work / "updater.exe";
        fs::copy_file(VUZURE_STUB_OLD, updater);
        // Where the interpreter runs, with a file of the script's name that must stay.
        const fs::path elsewhere = inst.dir.path() / "Windows";
        fs::create_directories(elsewhere);
        inst.dir.write("Windows/" + std::string(kBatchScriptName), "not ours");

        SwapScriptInput in{inst.ctx.AppFolder, "VOG.exe", "VOG.tmp",
                           time_stamp(platform::local_now()), 3};
        in.updater_path = utf8(updater);
        in.script_folder = utf8(inst.work) + "\\";
        const fs::path script = inst.work / kBatchScriptName;
        {
            test::CurrentDir here(inst.work);
            write_script_file(kBatchScriptName, batch_script(in));
        }
        wchar_t system[MAX_PATH];
        ASSERT_GT(::GetSystemDirectoryW(system, MAX_PATH), 0u);
        const std::wstring interpreter = std::wstring(system) + L"\\cmd.exe";
        std::wstring command =
            L"\"" + interpreter + L"\" /d /s /c \"\"" + script.wstring() + L"\"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        ASSERT_TRUE(::CreateProcessW(interpreter.c_str(), command.data(), nullptr, nullptr, FALSE,
                                     CREATE_NO_WINDOW, nullptr, elsewhere.c_str(), &si, &pi));
        ::CloseHandle(pi.hThread);
        EXPECT_EQ(::WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
        ::CloseHandle(pi.hProcess);

        const fs::path started = (c.package_missing ? inst.work : inst.app) / c.started;
        ASSERT_TRUE(wait_until([&] { return fs::exists(started.wstring() + L".ran"); }));
        std::string expected_args;
        for (const auto& a : c.args)
            expected_args += a + "\n";
        EXPECT_EQ(test::read_file(started.wstring() + L".ran"), expected_args);
        EXPECT_FALSE(fs::exists(script));
        EXPECT_EQ(test::read_file(elsewhere / kBatchScriptName), "not ours");
        EXPECT_EQ(test::read_file(inst.app / "VOG.exe"),
                  c.package_missing ? old_program() : new_program());
    }
}

} // namespace
} // namespace vuz::update
