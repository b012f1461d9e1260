/*
 * Always returns a value here: the process's whole command line, converted to UTF-8.
 */
#include "platform/raw_command_line.hpp"

#include "platform/win32/wide_text.hpp"

#include <windows.h>

namespace vuz::platform {

std::optional<std::string> raw_command_line() {
    return win32::from_wide(GetCommandLineW());
}

} // namespace vuz::platform
