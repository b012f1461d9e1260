#pragma once
// The run context: filled once by the window's creation handler; BaseTag later by a check.
// It sits in core so that every subsystem reads the run's facts without knowing the app.
#include <cstdint>
#include <string>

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

} // namespace vuz
