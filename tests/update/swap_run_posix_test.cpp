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
    return "#!/bin/sh\n# " + name + "\necho ran > \"$0.ran\"\nsleep " + std::to_string(hold) + "\n";
}

using test::wait_until;

// A program folder with its TEMP, and the updater's current directory elsewhere.
struct Installation {
    test::TempDir dir;
    fs::path app;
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
        dir.write(fs::relative(p, dir.path()).string(), bytes);
        if (executable)
            ::chmod(p.c_str(), 0755);
    }
    std::optional<fs::path> backup() const {
        for (const auto& e : fs::directory_iterator(app))
            if (e.path().filename().string().starts_with("VOG20"))
                return e.path();
        return std::nullopt;
    }
    bool script_gone() const {
        return wait_until([&] { return !fs::exists(work / kShellScriptName); });
    }
};

TEST(SwapRun, ReplacesTheProgramKeepsABackupRunsTheNewOneAndDeletesItself) {
    for (const char* folder : {"VOG erp", "100% VOG", "it's \"VOG\" $HOME `x` *"}) {
        Installation inst(folder);
        inst.put("VOG.exe", program("old"));
        inst.put("TEMP/VOG.tmp", program("new"));

        test::CurrentDir here(inst.work);
        write_and_start_swap_script(inst.ctx, (inst.work / "updater").string());

        ASSERT_TRUE(inst.script_gone()) << folder;
        EXPECT_EQ(test::read_file(inst.app / "VOG.exe"), program("new")) << folder;
        EXPECT_TRUE(fs::exists(inst.app / "VOG.exe.ran")) << folder;
        EXPECT_FALSE(fs::exists(inst.app / "TEMP" / "VOG.tmp")) << folder;
        auto backup = inst.backup();
        ASSERT_TRUE(backup) << folder;
        EXPECT_EQ(test::read_file(*backup), program("old")) << folder;
        EXPECT_TRUE(backup->filename().string().ends_with(".exe"));
    }
}

TEST(SwapRun, MovesTheFileTheDownloadWroteWhateverThePackageExtension) {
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
    EXPECT_FALSE(inst.backup());
}

TEST(SwapRun, RunningProgramIsSwappedWhileItRuns) {
    Installation inst("app");
    inst.put("VOG.exe", program("old", 3));
    inst.put("TEMP/VOG.tmp", program("new"));
    test::CurrentDir here(inst.work);
    platform::start_script_hidden((inst.app / "VOG.exe").string()); // the old one, held 3 s
    ASSERT_TRUE(wait_until([&] { return fs::exists(inst.app / "VOG.exe.ran"); }));
    fs::remove(inst.app / "VOG.exe.ran");
    write_and_start_swap_script(inst.ctx, (inst.work / "updater").string());
    ASSERT_TRUE(inst.script_gone());
    EXPECT_EQ(test::read_file(inst.app / "VOG.exe"), program("new"));
    EXPECT_TRUE(fs::exists(inst.app / "VOG.exe.ran"));
}

TEST(SwapRun, NonExecutablePackageIsPutInPlaceButNotRun) {
    Installation inst("app");
    inst.put("VOG.exe", program("old"));
    inst.put("TEMP/VOG.tmp", program("new"), false);
    test::CurrentDir here(inst.work);
    write_and_start_swap_script(inst.ctx, (inst.work / "updater").string());
    ASSERT_TRUE(inst.script_gone());
    EXPECT_EQ(test::read_file(inst.app / "VOG.exe"), program("new"));
    EXPECT_FALSE(fs::exists(inst.app / "VOG.exe.ran"));
}

TEST(SwapRun, TakenBackupNameGivesUpLeavingEverythingInPlace) {
    Installation inst("app");
    inst.put("VOG.exe", program("old"));
    inst.put("TEMP/VOG.tmp", program("new"));
    const std::string stamp = time_stamp(platform::local_now());
    inst.put(backup_name("VOG.exe", stamp), "earlier backup");
    test::CurrentDir here(inst.work);
    SwapScriptInput in{inst.ctx.AppFolder, "VOG.exe", "VOG.tmp", stamp, 2};
    write_script_file(kShellScriptName, shell_script(in));
    const auto start = std::chrono::steady_clock::now();
    platform::start_script_hidden(kShellScriptName);
    ASSERT_TRUE(inst.script_gone());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_EQ(test::read_file(inst.app / "VOG.exe"), program("old"));
    EXPECT_EQ(test::read_file(inst.app / backup_name("VOG.exe", stamp)), "earlier backup");
    EXPECT_EQ(test::read_file(inst.app / "TEMP" / "VOG.tmp"), program("new"));
    EXPECT_FALSE(fs::exists(inst.app / "VOG.exe.ran"));
}

} // namespace
} // namespace vuz::update
