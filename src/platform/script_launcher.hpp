#pragma once
// Starts the swap script as a process of its own, without a window, that outlives the
// updater: the script replaces the target program only after the updater has ended.
#include "platform/folder_lock.hpp"

#include <string>

namespace vuz::platform {

// The command language this platform's swap script is written in.
enum class ScriptDialect { Batch, PosixShell };
ScriptDialect script_dialect();

// Runs the script `file_name`, relative to the current directory, hidden and detached.
// False when the system could not start it. With `keep`, the script's process holds that
// folder lock too until it ends (on POSIX systems as descriptor 3, which the script closes
// for the programs it starts); the programs it starts never get it.
bool start_script_hidden(const std::string& file_name, const FolderLock* keep = nullptr);

} // namespace vuz::platform
