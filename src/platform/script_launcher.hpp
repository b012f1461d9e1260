#pragma once
// Starts the swap script as a process of its own, without a window, that outlives the
// updater: the script replaces the target program only after the updater has ended.
#include "platform/folder_lock.hpp"
#include "platform/held_file.hpp"

#include <string>

namespace vuz::platform {

// The command language this platform's swap script is written in.
enum class ScriptDialect { Batch, PosixShell };
ScriptDialect script_dialect();

// Runs the script at `script_path` (full, or relative to the current directory, which is
// then made full), hidden and detached, in the folder that holds it. The script is reached
// by that path alone, never by a search of the program's folder or PATH. False when the
// system could not start it. With `keep`, the script's process holds that folder lock too
// until it ends (on POSIX systems as descriptor 3, which the script closes for the programs
// it starts); the programs it starts never get it. `let_go` is released once the script's
// process exists and before its first line runs: the package the script moves stays held
// until the script is there to take it over.
bool start_script_hidden(const std::string& script_path, const FolderLock* keep = nullptr,
                         HeldFile* let_go = nullptr);

} // namespace vuz::platform
