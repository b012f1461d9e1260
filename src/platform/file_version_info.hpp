#pragma once
// The fixed part of a program file's version resource.
#include <cstdint>
#include <optional>
#include <string>

namespace vuz::platform {

struct FixedFileVersion {
    uint32_t FileVersionMS = 0;
    uint32_t FileVersionLS = 0;
    uint32_t ProductVersionMS = 0;
    uint32_t ProductVersionLS = 0;
};

// Nothing when the file is missing, unreadable or carries no usable version resource.
// Never throws.
std::optional<FixedFileVersion> read_fixed_file_version(const std::string& path);

} // namespace vuz::platform
