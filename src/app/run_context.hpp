#pragma once
// The run context: filled once by the window's creation handler; BaseTag later by a check.
#include <cstdint>
#include <string>
#include <vector>

namespace vuz {

struct RunContext {
    std::string AppFolder;   // the updater's folder, ending with the platform's separator
    std::string PackageName; // package file name on the FTP server
    std::string TargetExe;   // program being updated, inside AppFolder
    std::string VersionUrl;  // address of the target's version file
    int32_t LocalVersion = 0;
    int32_t BlankPos = 0; // 1-based position of the first blank in AppFolder, or 0
    std::string BaseTag;  // database tag from line 2 of the version file
    // The number line 1 of the version file published; 0 until a check has read one.
    int32_t PublishedVersion = 0;
};

// The creation handler's first five steps: the command line's choices, the updater's
// folder, the first blank in it, and the installed target's version number.
// arguments are arguments 1 to n; module_file_name is the running executable's full path,
// whose folder ends at its last separator. When the target exists but its version text does
// not convert, throws vuz::ConvertError after the other fields are set, LocalVersion left 0.
void fill_run_context(RunContext& context, const std::string& update_site,
                      const std::vector<std::string>& arguments,
                      const std::string& module_file_name, char separator);

// The same for the running process, with the system's module path and separator.
void fill_run_context(RunContext& context, const std::string& update_site,
                      const std::vector<std::string>& arguments);

} // namespace vuz
