#pragma once
// The text of the swap script: once the installed program's file can be given its dated
// backup name, it moves the downloaded package into place under the program's name, runs
// the new program and deletes itself.
#include <string>

namespace vuz::update {

inline constexpr const char* kBatchScriptName = "ATUALIZA.bat";
inline constexpr const char* kShellScriptName = "ATUALIZA.sh";

struct SwapScriptInput {
    std::string AppFolder; // UTF-8, ending with the platform's separator
    std::string TargetExe;
    std::string PackageName;
    std::string stamp; // time_stamp() of the moment the script is built
    // Renames tried, about a second apart, before the script gives up and leaves the
    // installed program and the package in TEMP as they are.
    int attempts = 60;
};

// The Windows command script, CR LF after every line, in the ANSI code page. Throws
// vuz::Error when a name is refused or a character has no place in the code page.
std::string batch_script(const SwapScriptInput& in);

// The same steps for a POSIX shell, quoted so that any file name holds.
std::string shell_script(const SwapScriptInput& in);

} // namespace vuz::update
