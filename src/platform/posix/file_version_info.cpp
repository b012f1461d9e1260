#include "platform/file_version_info.hpp"

#include "version/pe_version_reader.hpp"

namespace vuz::platform {

// No system service reads Windows version resources here; our own PE reader does.
std::optional<FixedFileVersion> read_fixed_file_version(const std::string& path) {
    return pe::read_fixed_version_of_file(path);
}

} // namespace vuz::platform
