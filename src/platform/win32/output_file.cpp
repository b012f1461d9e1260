/*
 * Opens a file for binary writing through a UTF-8 path, appending or truncating by mode; here
 * is_symbolic_link always answers false.
 */
#include "platform/output_file.hpp"

#include "core/utf8_path.hpp"

#include <fstream>

namespace vuz::platform {

std::unique_ptr<std::ostream> open_output_file(const std::string& path, WriteMode mode) {
    return std::make_unique<std::ofstream>(
        utf8_path(path),
        std::ios::binary | (mode == WriteMode::Append ? std::ios::app : std::ios::trunc));
}

bool is_symbolic_link(const std::string&) {
    return false;
}

} // namespace vuz::platform
