#pragma once
// What a swap is about to do, written beside the folder lock before the swap script starts
// and brought up to date by the script at each of its steps. Once the script has put the new
// program in place (or given up with the old one whole) it deletes the record; a record
// found later, with no script running, is a swap that a power cut or a killed process left
// unfinished, and the next start of the updater ends it (update/swap_recovery.hpp).
#include <cstdint>
#include <optional>
#include <string>

namespace vuz::update {

// The lock file in the installation folder that one update run at a time holds.
inline constexpr const char* kFolderLockName = "VUZure_zidarivozi.lock";

// The record's file in the installation folder, beside the lock.
inline constexpr const char* kSwapJournalName = "VUZure_zidarivozi.troca";

struct SwapJournal {
    std::string program; // TargetExe, in the installation folder
    std::string backup;  // the dated backup name the script gives the installed program
    std::string package; // the verified package's name in TEMP, this run's own
    std::string moved;   // PackageName: the name the package passes through in the folder
    uint64_t size = 0;   // the verified package's bytes
    std::string sha256;  // and their digest, 64 lower-case hex digits
    std::string step;    // the last step recorded: "iniciado", then the script's own
};

// AppFolder + kSwapJournalName.
std::string swap_journal_path(const std::string& app_folder);

// The text of a new record, its step "iniciado".
std::string swap_journal_text(const SwapJournal& journal);

// Writes the record aside, renames it into place and asks the system to keep it on the
// disk. Throws vuz::Error when it cannot be written: a swap without its record is not
// started.
void write_swap_journal(const std::string& app_folder, const SwapJournal& journal);

// nullopt when there is no record or it is not one: a name that is no plain file name, a
// size or digest that does not read, an unknown first line. A step line cut short by a
// power cut does not count; the last whole one does.
std::optional<SwapJournal> read_swap_journal(const std::string& path);

void remove_swap_journal(const std::string& app_folder) noexcept;

} // namespace vuz::update
