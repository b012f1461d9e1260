#pragma once
// Windows hands a program one unsplit command line; other systems hand it argv already split.
#include <optional>
#include <string>

namespace vuz::platform {

// The whole command line as the system keeps it (UTF-8), or nothing where the system
// splits the arguments itself and argv is the source.
std::optional<std::string> raw_command_line();

} // namespace vuz::platform
