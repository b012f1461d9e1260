/*
 * Reads a whole profile file into memory as raw bytes and hands them to profile_value; a file that
 * cannot be opened gives the empty text.
 */
#include "platform/profile_reader.hpp"

#include "platform/posix/profile_text.hpp"

#include <fstream>
#include <iterator>

namespace vuz::platform {

std::string read_profile_string(const std::string& path, const std::string& section,
                                const std::string& key) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    // Binary mode keeps CR bytes and byte-order marks intact for profile_value to interpret.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return profile_value(bytes, section, key);
}

} // namespace vuz::platform
