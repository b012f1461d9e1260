#pragma once
// Starts the swap script as a process of its own, without a window, that outlives the
// updater: the script replaces the target program only after the updater has ended.
#include <string>

namespace vuz::platform {

// The command language this platform's swap script is written in.
enum class ScriptDialect { Batch, PosixShell };
ScriptDialect script_dialect();

// Runs the script `file_name`, relative to the current directory, hidden and detached.
// False when the system could not start it.
bool start_script_hidden(const std::string& file_name);

} // namespace vuz::platform
