#pragma once
// The end of a swap that a power cut or a killed process left unfinished, run at every start
// of the updater before anything else. The swap's record (update/swap_journal.hpp) says what
// it was doing; what it got done is read from the folder itself. When the new program is
// found whole (its size and SHA-256 those of the verified package), the swap is completed;
// otherwise the backup is put back under the program's name. Either way a complete program
// stands under its name afterwards whenever one of them is still there.
#include <chrono>
#include <string>
#include <vector>

namespace vuz::update {

// Ends an unfinished swap in `app_folder` (ending with the separator) and returns what was
// found and done, one log line each; nothing when there was no record. A swap script still
// running holds the folder lock and is left alone; `lock_wait` is how long to wait for it to
// end first (a script that gave up starts the updater just before it ends). Never throws.
std::vector<std::string> finish_interrupted_swap(const std::string& app_folder,
                                                 std::chrono::milliseconds lock_wait = {});

// True when `name` in `app_folder` is the package a swap recorded there left under its own
// name: its record names it and the file is that verified package.
bool is_recorded_package(const std::string& app_folder, const std::string& name);

} // namespace vuz::update
