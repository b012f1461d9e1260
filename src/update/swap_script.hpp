#pragma once
// The text of the swap script: once the installed program's file can be given its dated
// backup name, it moves the downloaded package into place under the program's name, runs
// the new program and deletes itself. Whatever goes wrong, a complete program, old or new,
// stands under the program's name when the script ends.
#include <string>
#include <utility>

namespace vuz::update {

inline constexpr const char* kBatchScriptName = "ATUALIZA.bat";
inline constexpr const char* kShellScriptName = "ATUALIZA.sh";

// About one try a second for 30 minutes while the installed program is in use.
inline constexpr int kSwapAttempts = 1800;

// Why a script gave up; it starts the updater again with the switch "/F" and this code so
// that the user learns what happened after the updater had closed.
enum class SwapFailure {
    ProgramInUse = 1,     // the program could not be renamed in time; nothing changed
    PackageMissing = 2,   // the package was not in TEMP; nothing changed
    BackupRestored = 3,   // the package could not be put in place; the old program is back
    BackupNotRestored = 4 // as 3, but the backup could not be given the program's name
};

struct SwapScriptInput {
    SwapScriptInput() = default;
    SwapScriptInput(std::string folder, std::string target, std::string package,
                    std::string stamp_text, int tries = kSwapAttempts)
        : AppFolder(std::move(folder)), TargetExe(std::move(target)),
          PackageName(std::move(package)), stamp(std::move(stamp_text)), attempts(tries) {}

    std::string AppFolder; // UTF-8, ending with the platform's separator
    std::string TargetExe;
    std::string PackageName;
    std::string stamp; // time_stamp() of the moment the script is built
    // Renames tried, about a second apart, before the script gives up and leaves the
    // installed program and the package in TEMP as they are.
    int attempts = kSwapAttempts;
    // The backup name to use; empty means backup_name(TargetExe, stamp).
    std::string backup;
    // The updater's full path, started with "/F <code>" when the script gives up; empty
    // starts nothing.
    std::string updater_path;
    // A file the script appends its steps to, one dated line each; empty writes none.
    std::string log_file;
    // The verified package's name in TEMP, this run's own; empty means
    // downloaded_package_name(PackageName).
    std::string package_in_temp;
    // The full path of the folder the script is written to, ending with the separator. The
    // script then deletes itself and starts programs there by that path: the command
    // interpreter refuses a share's folder (\\server\share) as its current one and runs
    // the script from the Windows folder instead. Empty: the script's own name, in the
    // folder it runs in.
    std::string script_folder;
    // The swap's record (swap_journal.hpp), full path: the script appends each step it
    // reaches and deletes the record once the folder holds a whole program again, old or
    // new. Empty: no record is kept.
    std::string journal;
};

// The Windows command script, CR LF after every line, in the OEM code page, the one the
// command interpreter reads a batch file in. Throws vuz::Error when a name is refused or a
// character has no place in that code page.
std::string batch_script(const SwapScriptInput& in);

// The same steps for a POSIX shell, quoted so that any file name holds.
std::string shell_script(const SwapScriptInput& in);

} // namespace vuz::update
