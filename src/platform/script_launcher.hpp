#pragma once
// Starts the swap script as a process of its own, without a window, that outlives the
// updater: the script replaces the target program only after the updater has ended.
#include <string>

namespace vuz::platform {

// The command language this platform's swap script is written in.
enum class ScriptDialect { Batch, PosixShell };
ScriptDialect script_dialect();

// Runs the script at `script_path` (full, or relative to the current directory, which is
// then made full), hidden and detached, in the folder that holds it. The script is reached
// by that path alone, never by a search of the program's folder or PATH. False when the
// system could not start it.
bool start_script_hidden(const std::string& script_path);

} // namespace vuz::platform
