// A real swap script stopped after each of its commands, every process of it killed at once
// as a power cut stops them, and then the start of the updater that follows.
#include "platform/file_sha256.hpp"
#include "support/temp_dir.hpp"
#include "update/swap_journal.hpp"
#include "update/swap_recovery.hpp"
#include "update/swap_script.hpp"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace vuz::update {
namespace {

namespace fs = std::filesystem;

// A shell program whose comment line makes the old and new bytes differ; when run it leaves <its
// path>.ran.
std::string program(const std::string& name) {
    return "#!/bin/sh\n# " + name + "\necho ran > \"$0.ran\"\n";
}

// Splits on newlines; getline drops each '\n'.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(SwapPowerCut, EveryCutOfTheScriptEndsWithTheNewProgramAfterTheNextStart) {
    const std::string package = "VOG_20261217_2201_a1b2c3.tmp";
    const std::string backup = "VOG20261217_2201.exe";
    std::vector<std::string> script;
    // cut counts the lines run before the kill: 0 kills before the first line and cut ==
    // script.size() inserts no kill, so the script runs whole; a three-line script gives cuts 0 to
    // 3, and cut 4 breaks.
    for (size_t cut = 0;; ++cut) {
        test::TempDir dir;
        const fs::path app = dir.path() / "VOG erp";
        fs::create_directories(app / "TEMP");
        const std::string folder = app.string() + "/";
        dir.write("VOG erp/VOG.exe", program("old"));
        dir.write("VOG erp/TEMP/" + package, program("new"));
        for (const char* file : {"VOG.exe", "TEMP/VOG_20261217_2201_a1b2c3.tmp"})
            ::chmod((app / file).c_str(), 0755);

        SwapScriptInput in{folder, "VOG.exe", "VOG.tmp", "20261217_2201", 3};
        in.backup = backup;
        in.package_in_temp = package;
        in.journal = swap_journal_path(folder);
        // The script's lines are taken on the first pass and fix how many cuts follow.
        if (script.empty())
            script = lines_of(shell_script(in));
        if (cut > script.size())
            break;
        SCOPED_TRACE("cut after line " + std::to_string(cut) + ": " +
                     (cut ? script[cut - 1] : std::string("(none)")));
        // Step iniciado, with the package's size and SHA-256, is what recovery reads to judge the
        // package and the step reached.
        write_swap_journal(folder,
                           {"VOG.exe", backup, package, "VOG.tmp", program("new").size(),
                            platform::file_sha256((app / "TEMP" / package).string()), "iniciado"});

        // Every process of the script's group is killed at once right after line `cut`.
        std::string text;
        for (size_t i = 0; i < script.size(); ++i) {
            if (i == cut)
                text += "kill -KILL 0\n";
            text += script[i] + "\n";
        }
        const fs::path file = dir.write("ATUALIZA.sh", text);
        // setsid puts the script in a new session and process group, so the kill reaches it and
        // not the test; -w waits for it to end.
        const std::string command = "cd '" + dir.path().string() + "' && setsid -w sh '" +
                                    file.string() + "' >/dev/null 2>&1";
        // The exit status is ignored, since a killed script ends in failure anyway.
        std::system(command.c_str());

        const auto said = finish_interrupted_swap(folder);
        std::string log;
        for (const auto& line : said)
            log += line + "\n";
        ASSERT_TRUE(fs::exists(app / "VOG.exe")) << log;
        EXPECT_EQ(test::read_file(app / "VOG.exe"), program("new")) << log;
        EXPECT_EQ(test::read_file(app / backup), program("old")) << log;
        // The new program must carry the old one's mode, which the backup keeps.
        EXPECT_EQ(fs::status(app / "VOG.exe").permissions(),
                  fs::status(app / backup).permissions());
        EXPECT_FALSE(fs::exists(app / "VOG.tmp")) << log;
        EXPECT_FALSE(fs::exists(app / "TEMP" / package)) << log;
        EXPECT_FALSE(fs::exists(app / kSwapJournalName)) << log;
    }
}

} // namespace
} // namespace vuz::update
