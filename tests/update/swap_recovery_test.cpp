// A start of the updater after a swap was cut short: the record of the swap and what the
// folder holds decide whether the swap is completed or undone.
#include "core/error.hpp"
#include "core/utf8_path.hpp"
#include "platform/file_sha256.hpp"
#include "platform/folder_lock.hpp"
#include "support/temp_dir.hpp"
#include "update/current_dir.hpp"
#include "update/swap_journal.hpp"
#include "update/swap_recovery.hpp"
#include "update/swap_step.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace vuz::update {
namespace {

namespace fs = std::filesystem;

// kOld and kNew differ in content and length, so a file's bytes show which program it is.
const std::string kOld = "old program";
const std::string kNew = "new program, verified";
// The names the journal records for the package in TEMP and for the backup.
const std::string kPackage = "VOG_20261217_2201_a1b2c3.tmp";
const std::string kBackup = "VOG20261217_2201.exe";

std::string text(const fs::path& p) {
    return path_utf8(p);
}

// A fresh temporary installation per use: VOG erp with its TEMP, plus the lines the last recovery
// logged.
struct Folder {
    test::TempDir dir;
    fs::path app = dir.path() / "VOG erp";
    std::string app_text;

    Folder() {
        fs::create_directories(app / "TEMP");
        // The trailing separator lets names such as kSwapJournalName and kFolderLockName be
        // appended directly, as the tests below do.
        app_text = text(app) + static_cast<char>(fs::path::preferred_separator);
    }
    void put(const std::string& relative, const std::string& bytes) const {
        dir.write("VOG erp/" + relative, bytes);
    }
    // nullopt for a missing file, so comparisons tell an absent file apart from an empty one.
    std::optional<std::string> at(const std::string& relative) const {
        if (!fs::exists(app / relative))
            return std::nullopt;
        return test::read_file(app / relative);
    }
    // Hashes kNew from a file outside the installation, so only a package with exactly kNew's
    // bytes and size matches the journal.
    SwapJournal journal(const std::string& step = "iniciado") const {
        const fs::path reference = dir.path() / "new";
        dir.write("new", kNew);
        return {"VOG.exe", kBackup,     kPackage,
                "VOG.tmp", kNew.size(), platform::file_sha256(text(reference)),
                step};
    }
    bool journal_left() const { return fs::exists(app / kSwapJournalName); }
    std::string log() const {
        std::string all;
        for (const auto& line : lines)
            all += line + "\n";
        return all;
    }
    std::vector<std::string> lines;
    void recover() { lines = finish_interrupted_swap(app_text); }
};

TEST(SwapRecovery, ACutSwapEndsWithAWholeProgramUnderItsName) {
    // Where the files stood when the swap was cut, and what the next start leaves.
    struct Case {
        const char* when;
        // nullopt means the file is absent when recovery starts; moved is VOG.tmp in the program
        // folder, in_temp the package in TEMP.
        std::optional<std::string> program, backup, moved, in_temp;
        std::string program_after;
        std::optional<std::string> backup_after;
        const char* log_says;
    } cases[] = {
        {"before the script ran", kOld, {}, {}, kNew, kNew, kOld, "completada"},
        {"after the program was renamed", {}, kOld, {}, kNew, kNew, kOld, "completada"},
        {"after the package was moved in", {}, kOld, kNew, {}, kNew, kOld, "completada"},
        {"after the package took the name", kNew, kOld, {}, {}, kNew, kOld, "nada a fazer"},
        {"with no program installed before", {}, {}, {}, kNew, kNew, {}, "completada"},
        {"with the package spoiled in TEMP", {}, kOld, {}, kNew + "x", kOld, {}, "desfeita"},
        {"with the package spoiled and moved", {}, kOld, "other bytes", {}, kOld, {}, "desfeita"},
    };
    // Worked case, spoiled in TEMP: only the backup kOld and a TEMP package kNew + x exist, whose
    // size differs from the journal's, so recovery puts kOld back under VOG.exe, no backup remains
    // and the log says desfeita.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        Folder f;
        write_swap_journal(f.app_text, f.journal());
        if (c.program)
            f.put("VOG.exe", *c.program);
        if (c.backup)
            f.put(kBackup, *c.backup);
        if (c.moved)
            f.put("VOG.tmp", *c.moved);
        if (c.in_temp)
            f.put("TEMP/" + kPackage, *c.in_temp);
        f.recover();
        EXPECT_EQ(f.at("VOG.exe"), c.program_after);
        EXPECT_EQ(f.at(kBackup), c.backup_after);
        // Leftover package copies are checked only when the swap was completed.
        if (c.program_after == kNew) {
            EXPECT_FALSE(f.at("VOG.tmp"));
            EXPECT_FALSE(f.at("TEMP/" + kPackage));
        }
        // Every outcome, undone or completed, removes the journal.
        EXPECT_FALSE(f.journal_left());
        EXPECT_NE(f.log().find("Troca interrompida encontrada"), std::string::npos) << f.log();
        EXPECT_NE(f.log().find(c.log_says), std::string::npos) << f.log();
    }
}

TEST(SwapRecovery, NothingIsTouchedWithoutARecordOrWhileTheScriptRuns) {
    Folder f;
    f.put(kBackup, kOld);
    f.put("TEMP/" + kPackage, kNew);
    f.recover();
    // With no journal, recovery logs nothing and does not restore the backup even though VOG.exe
    // is missing.
    EXPECT_TRUE(f.lines.empty());
    EXPECT_FALSE(f.at("VOG.exe"));

    // A script waiting for the program to close holds the folder's lock.
    write_swap_journal(f.app_text, f.journal());
    platform::FolderLock script;
    // The lock file sits in the program folder under kFolderLockName; while it is held, recovery
    // only reports the swap as in progress and leaves the files and the journal.
    ASSERT_TRUE(script.take(f.app_text + kFolderLockName));
    f.recover();
    EXPECT_NE(f.log().find("ainda está em andamento"), std::string::npos) << f.log();
    EXPECT_FALSE(f.at("VOG.exe"));
    EXPECT_TRUE(f.journal_left());

    script.release();
    // Once the lock is released, the same journal lets the next recovery complete the swap.
    f.recover();
    EXPECT_EQ(f.at("VOG.exe"), kNew);
}

TEST(SwapRecovery, ARecordThatNamesAnythingButPlainFilesIsDroppedUnused) {
    // Parent reference, subfolder, drive-relative and empty program names.
    for (const std::string& bad : {std::string("../VOG.exe"), std::string("sub/VOG.exe"),
                                   std::string("C:VOG.exe"), std::string("")}) {
        SCOPED_TRACE(bad);
        Folder f;
        f.put(kBackup, kOld);
        f.put("TEMP/" + kPackage, kNew);
        SwapJournal j = f.journal();
        j.program = bad;
        // Written as raw text so the bad name reaches the journal file as is.
        f.put(kSwapJournalName, swap_journal_text(j));
        f.recover();
        EXPECT_NE(f.log().find("ilegível"), std::string::npos) << f.log();
        EXPECT_FALSE(f.journal_left());
        // An unreadable journal is deleted while the backup and the package stay where they were.
        EXPECT_EQ(f.at(kBackup), kOld);
        EXPECT_EQ(f.at("TEMP/" + kPackage), kNew);
    }
}

TEST(SwapRecovery, TheStepReadIsTheLastWholeLine) {
    Folder f;
    const std::string base = swap_journal_text(f.journal());
    struct Case {
        std::string appended;
        const char* step;
    } cases[] = {
        {"", "iniciado"},
        {"passo=renomeado\r\n", "renomeado"},
        {"passo=renomeado\npasso=movido\n", "movido"},
        {"passo=renomeado\npasso=mov", "renomeado"}, // cut short by the power cut
    };
    // Each case rewrites the journal; a last line without its newline, as passo=mov, is ignored,
    // and \r\n endings are accepted.
    for (const auto& c : cases) {
        f.put(kSwapJournalName, base + c.appended);
        const auto read = read_swap_journal(f.app_text + kSwapJournalName);
        ASSERT_TRUE(read) << c.appended;
        EXPECT_EQ(read->step, c.step) << c.appended;
    }
}

TEST(SwapRecovery, APackageOurCutSwapLeftInTheFolderNoLongerBlocksTheNextUpdate) {
    Folder f;
    f.put("VOG.exe", kOld);
    RunContext ctx;
    ctx.AppFolder = f.app_text;
    ctx.TargetExe = "VOG.exe";
    ctx.PackageName = "VOG.tmp";
    test::CurrentDir here(f.dir.path());

    f.put("VOG.tmp", "a file of the installation");
    // An unknown VOG.tmp in the program folder makes the swap context check throw.
    EXPECT_THROW(check_swap_context(ctx, text(f.dir.path() / "updater")), Error);

    // With a journal at step movido and VOG.tmp holding exactly the recorded bytes, the file
    // counts as this swap's package and no longer blocks.
    write_swap_journal(f.app_text, f.journal("movido"));
    f.put("VOG.tmp", kNew);
    EXPECT_NO_THROW(check_swap_context(ctx, text(f.dir.path() / "updater")));
}

} // namespace
} // namespace vuz::update
