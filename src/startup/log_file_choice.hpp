#pragma once
// Which file the update log goes to. The Windows swap script appends its own lines to the
// log, and the command interpreter reads the script in the OEM code page: a log path that
// code page cannot hold would make every update refuse to write its script. Such a path
// gives way to the default log in the program's folder, with a warning line.
#include <string>

namespace vuz {

struct LogFileChoice {
    std::string path;    // empty: the log is off
    std::string warning; // the line to write first, empty when the setting stands
};

// `configured` is the LogFile setting (empty: off); `script_in_oem_code_page` says whether
// the swap script is a batch file, read in that code page.
LogFileChoice choose_log_file(const std::string& configured, const std::string& app_folder,
                              bool script_in_oem_code_page);

} // namespace vuz
