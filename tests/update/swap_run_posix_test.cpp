// The swap script run for real by /bin/sh, started detached as the updater starts it.
#include "platform/local_time.hpp"
#include "platform/script_launcher.hpp"
#include "support/temp_dir.hpp"
#include "support/wait.hpp"
#include "update/current_dir.hpp"
#include "update/swap_names.hpp"
#include "update/swap_script.hpp"
#include "update/swap_step.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <thread>

namespace vuz::update {
namespace {

namespace fs = std::filesystem;

// A stand-in program: when run it writes "<its path>.ran", then keeps running `hold` seconds.
std::string program(const std::string& name, int hold = 0) {
    // sleep 0 when hold is zero, so the program ends right after writing its marker.
    return "#!/bin/sh\n# " + name + "\necho ran > \"$0.ran\"\nsleep " + std::to_string(hold) + "\n";
}

using test::wait_until;

// A program folder with its TEMP, and the updater's current directory elsewhere.
struct Installation {
    test::TempDir dir;
    fs::path app;
    // The current directory during the swap, where the script is written, away from the program
    // folder.
    fs::path work;
    RunContext ctx;

    explicit Installation(const std::string& folder, const std::string& package = "VOG.tmp") {
        app = dir.path() / folder;
        work = dir.path() / "cwd";
        fs::create_directories(app / "TEMP");
        fs::create_directories(work);
        ctx.AppFolder = app.string() + "/";
        ctx.TargetExe = "VOG.exe";
        ctx.PackageName = package;
    }
    void put(const fs::path& relative, const std::string& bytes, bool executable = true) const {
        const auto p = app / relative;
        // Writes through TempDir using the path relative to its root; a file stays at the default
        // mode unless executable chmods it to 0755.
        dir.write(fs::relative(p, dir.path()).string(), bytes);
        if (executable)
            ::chmod(p.c_str(), 0755);
    }
    std::optional<fs::path> backup() const {
        // In these tests only backups have names starting with VOG20; directory order is
        // unspecified, so with two of them either may be returned.
        for (const auto& e : fs::directory_iterator(app))
            if (e.path().filename().string().starts_with("VOG20"))
                return e.path();
        return std::nullopt;
    }
    bool script_gone() const {
        // The script deletes itself, so its file vanishing from work marks the end of the run;
        // false if that does not happen within wait_until's wait.
        return wait_until([&] { return !fs::exists(work / kShellScriptName); });
    }
};

TEST(SwapRun, ReplacesTheProgramKeepsABackupRunsTheNewOneAndDeletesItself) {
    // Spaces, %, quotes, $HOME, backticks and * in the folder name must all reach the files as
    // literal text, never expanded by the shell.
    for (const char* folder : {"VOG erp", "100% VOG", "it's \"VOG\" $HOME `x` *"}) {
        Installation inst(folder);
        inst.put("VOG.exe", program("old"));
        inst.put("TEMP/VOG.tmp", program("new"));

        // The script is written into the current directory, hence work is made current first.
        test::CurrentDir here(inst.work);
        write_and_start_swap_script(inst.ctx, (inst.work / "updater").string());

        ASSERT_TRUE(inst.script_gone()) << folder;
        EXPECT_EQ(test::read_file(inst.app / "VOG.exe"), program("new")) << folder;
        // The .ran marker shows the new program was started after the swap.
        EXPECT_TRUE(fs::exists(inst.app / "VOG.exe.ran")) << folder;
        EXPECT_FALSE(fs::exists(inst.app / "TEMP" / "VOG.tmp")) << folder;
        auto backup = inst.backup();
        ASSERT_TRUE(backup) << folder;
        EXPECT_EQ(test::read_file(*backup), program("old")) << folder;
        EXPECT_TRUE(backup->filename().string().ends_with(".exe"));
    }
}

TEST(SwapRun, AScriptStartsInItsOwnFolderByItsFullPathAndDeletesItselfThere) {
    Installation inst("VOG erp");
    test::CurrentDir here(inst.app); // elsewhere than the script
    const fs::path script = inst.work / kShellScriptName;
    // The script records its working directory and deletes itself through $0, which works from
    // here only if it was started by its full path.
    inst.dir.write("cwd/" + std::string(kShellScriptName),
                   "pwd > \"$0.folder\"\nrm -f -- \"$0\"\n");
    ASSERT_TRUE(platform::start_script_hidden(script.string()));
    ASSERT_TRUE(inst.script_gone());
    EXPECT_TRUE(wait_until([&] { return fs::exists(inst.work / "ATUALIZA.sh.folder"); }));
    // Waited for apart from the file's existence, since the file may appear before its text is
    // written.
    EXPECT_TRUE(wait_until([&] {
        return test::read_file(inst.work / "ATUALIZA.sh.folder") == inst.work.string() + "\n";
    }));
}

TEST(SwapRun, MovesTheFileTheDownloadWroteWhateverThePackageExtension) {
    // PackageName is VOG.exe while the download's file in TEMP is VOG.tmp; the script must still
    // move VOG.tmp in.
    Installation inst("app", "VOG.exe");
    inst.put("VOG.exe", program("old"));
    inst.put("TEMP/VOG.tmp", program("new"));
    test::CurrentDir here(inst.work);
    write_and_start_swap_script(inst.ctx, (inst.work / "updater").string());
    ASSERT_TRUE(inst.script_gone());
    EXPECT_EQ(test::read_file(inst.app / "VOG.exe"), program("new"));
    EXPECT_TRUE(fs::exists(inst.app / "VOG.exe.ran"));
}

TEST(SwapRun, MissingProgramTakesThePackageWithoutBackup) {
    Installation inst("app");
    inst.put("TEMP/VOG.tmp", program("new"));
    test::CurrentDir here(inst.work);
    write_and_start_swap_script(inst.ctx, (inst.work / "updater").string());
    ASSERT_TRUE(inst.script_gone());
    EXPECT_EQ(test::read_file(inst.app / "VOG.exe"), program("new"));
    // With no program to rename, no backup is created.
    EXPECT_FALSE(inst.backup());
}

TEST(SwapRun, RunningProgramIsSwappedWhileItRuns) {
    Installation inst("app");
    inst.put("VOG.exe", program("old", 3));
    inst.put("TEMP/VOG.tmp", program("new"));
    test::CurrentDir here(inst.work);
    // Its marker is then removed so that a later one can only come from the new program.
    platform::start_script_hidden((inst.app / "VOG.exe").string()); // the old one, held 3 s
    ASSERT_TRUE(wait_until([&] { return fs::exists(inst.app / "VOG.exe.ran"); }));
    fs::remove(inst.app / "VOG.exe.ran");
    // The swap starts while the old program is still running.
    write_and_start_swap_script(inst.ctx, (inst.work / "updater").string());
    ASSERT_TRUE(inst.script_gone());
    EXPECT_EQ(test::read_file(inst.app / "VOG.exe"), program("new"));
    EXPECT_TRUE(fs::exists(inst.app / "VOG.exe.ran"));
}

TEST(SwapRun, NewProgramTakesTheOldOnesMode) {
    // The download writes the package with the default mode; the program keeps its own.
    struct Case {
        bool old_runnable;
        bool package_runnable;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        Installation inst("app");
        inst.put("VOG.exe", program("old"), c.old_runnable);
        inst.put("TEMP/VOG.tmp", program("new"), c.package_runnable);
        test::CurrentDir here(inst.work);
        write_and_start_swap_script(inst.ctx, (inst.work / "updater").string());
        ASSERT_TRUE(inst.script_gone());
        EXPECT_EQ(test::read_file(inst.app / "VOG.exe"), program("new"));
        EXPECT_EQ(fs::status(inst.app / "VOG.exe").permissions(),
                  fs::status(*inst.backup()).permissions());
        // When the old mode was not executable, the new program cannot run and leaves no marker.
        EXPECT_EQ(fs::exists(inst.app / "VOG.exe.ran"), c.old_runnable);
    }
}

TEST(SwapRun, TakenBackupNameGivesUpLeavingEverythingInPlace) {
    Installation inst("app");
    inst.put("VOG.exe", program("old"));
    inst.put("TEMP/VOG.tmp", program("new"));
    const std::string stamp = time_stamp(platform::local_now());
    // Pre-creates the backup name this minute's stamp gives, so the script cannot rename the
    // program to it.
    inst.put(backup_name("VOG.exe", stamp), "earlier backup");
    test::CurrentDir here(inst.work);
    // The input is built directly, without in.backup, with 2 as its last field; the script is
    // written and started by its relative name from work.
    SwapScriptInput in{inst.ctx.AppFolder, "VOG.exe", "VOG.tmp", stamp, 2};
    write_script_file(kShellScriptName, shell_script(in));
    const auto start = std::chrono::steady_clock::now();
    platform::start_script_hidden(kShellScriptName);
    ASSERT_TRUE(inst.script_gone());
    // Giving up takes at least 900 ms, and afterwards the program, the earlier backup and the
    // package are all as they were.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_EQ(test::read_file(inst.app / "VOG.exe"), program("old"));
    EXPECT_EQ(test::read_file(inst.app / backup_name("VOG.exe", stamp)), "earlier backup");
    EXPECT_EQ(test::read_file(inst.app / "TEMP" / "VOG.tmp"), program("new"));
    EXPECT_FALSE(fs::exists(inst.app / "VOG.exe.ran"));
}

// Stands in for the updater the script starts again when it gives up: it notes its
// arguments.
fs::path recording_updater(const Installation& inst) {
    const fs::path updater = inst.work / "updater";
    // Writes its arguments, as one line, to <its path>.args.
    inst.dir.write(fs::relative(updater, inst.dir.path()).string(),
                   "#!/bin/sh\necho \"$@\" > \"$0.args\"\n");
    ::chmod(updater.c_str(), 0755);
    return updater;
}

TEST(SwapRun, GivingUpLeavesAWholeProgramAndStartsTheUpdaterWithTheReason) {
    struct Case {
        const char* fault;
        const char* code;
        const char* log_line;
    } cases[] = {
        {"package missing", "/F 2", "desistência: pacote ausente em TEMP"},
        // A link in the package's place is not moved in as the program.
        {"package is a link", "/F 2", "desistência: pacote ausente em TEMP"},
        {"package cannot be moved in", "/F 3", "programa anterior restaurado"},
        {"program never renamed", "/F 1", "programa em uso"},
    };
    // The branches below set up each fault; code is the argument line expected to reach the
    // updater and log_line a phrase expected in the swap log.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        Installation inst("app");
        inst.put("VOG.exe", program("old"));
        const std::string fault = c.fault;
        if (fault == "package is a link") {
            inst.put("elsewhere", program("new"));
            // A symlink in TEMP pointing at a real program; the script must treat it as no package
            // at all.
            fs::create_symlink(inst.app / "elsewhere", inst.app / "TEMP" / "VOG.tmp");
        } else if (fault != "package missing") {
            inst.put("TEMP/VOG.tmp", program("new"));
        }
        // A directory named VOG.tmp in the program folder blocks the package's move; the old
        // program is then restored, code /F 3.
        if (fault == "package cannot be moved in")
            inst.put("VOG.tmp/kept", "a folder where the package would go");
        const std::string stamp = time_stamp(platform::local_now());
        // The backup name being taken stops the first rename, code /F 1.
        if (fault == "program never renamed")
            inst.put(backup_name("VOG.exe", stamp), "earlier backup");
        test::CurrentDir here(inst.work);
        SwapScriptInput in{inst.ctx.AppFolder, "VOG.exe", "VOG.tmp", stamp, 2};
        in.updater_path = recording_updater(inst).string();
        in.log_file = (inst.work / "swap.log").string();
        write_script_file(kShellScriptName, shell_script(in));
        ASSERT_TRUE(platform::start_script_hidden(kShellScriptName));

        ASSERT_TRUE(inst.script_gone());
        ASSERT_TRUE(wait_until([&] { return fs::exists(inst.work / "updater.args"); }));
        // echo ends its output with a newline.
        EXPECT_EQ(test::read_file(inst.work / "updater.args"), std::string(c.code) + "\n");
        // Whatever the fault, the old program stays under its name and no program was started.
        EXPECT_EQ(test::read_file(inst.app / "VOG.exe"), program("old"));
        EXPECT_FALSE(fs::exists(inst.app / "VOG.exe.ran"));
        if (fault != "package missing") {
            EXPECT_EQ(test::read_file(inst.app / "TEMP" / "VOG.tmp"), program("new"));
            // The package stays in TEMP as it was; in the link case, still as a link.
            EXPECT_EQ(fs::is_symlink(inst.app / "TEMP" / "VOG.tmp"), fault == "package is a link");
        }
        const std::string log = test::read_file(inst.work / "swap.log");
        EXPECT_NE(log.find(c.log_line), std::string::npos) << log;
        EXPECT_TRUE(log.starts_with("20")) << log; // each line starts with the date
    }
}

TEST(SwapRun, TakenBackupNameGetsANumberAndTheSwapGoesAhead) {
    Installation inst("app");
    inst.put("VOG.exe", program("old"));
    inst.put("TEMP/VOG.tmp", program("new"));
    const std::string stamp = time_stamp(platform::local_now());
    const std::string first = backup_name("VOG.exe", stamp);
    inst.put(first, "earlier backup");
    test::CurrentDir here(inst.work);
    write_and_start_swap_script(inst.ctx, (inst.work / "updater").string());
    ASSERT_TRUE(inst.script_gone());
    // A run in the next minute would have another stamp; only the same minute collides.
    const std::string second = first.substr(0, first.size() - 4) + "_2.exe";
    // Checked only when the script ran in the same minute as stamp, or the numbered backup exists
    // anyway; otherwise its stamp differed and nothing collided.
    if (time_stamp(platform::local_now()) == stamp || fs::exists(inst.app / second)) {
        EXPECT_EQ(test::read_file(inst.app / second), program("old"));
        EXPECT_EQ(test::read_file(inst.app / first), "earlier backup");
    }
    EXPECT_EQ(test::read_file(inst.app / "VOG.exe"), program("new"));
}

TEST(SwapRun, LogNotesEachStepOfASwap) {
    Installation inst("app");
    inst.put("VOG.exe", program("old"));
    inst.put("TEMP/VOG.tmp", program("new"));
    test::CurrentDir here(inst.work);
    write_and_start_swap_script(inst.ctx, (inst.work / "updater").string(),
                                (inst.work / "swap.log").string());
    ASSERT_TRUE(inst.script_gone());
    const std::string log = test::read_file(inst.work / "swap.log");
    std::size_t at = 0;
    for (const char* step :
         {"programa renomeado para", "pacote colocado no lugar de", "novo programa iniciado"}) {
        // Each search starts at the previous match, so the three steps must appear in this order.
        at = log.find(step, at);
        EXPECT_NE(at, std::string::npos) << step << "\n" << log;
    }
    EXPECT_FALSE(fs::exists(inst.work / "updater.args"));
}

} // namespace
} // namespace vuz::update
