/*
 * POSIX systems give no unsplit command line, so this returns nothing and the caller uses argv.
 */
#include "platform/raw_command_line.hpp"

namespace vuz::platform {

std::optional<std::string> raw_command_line() {
    return std::nullopt;
}

} // namespace vuz::platform
