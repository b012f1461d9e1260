#pragma once
// The SHA-256 digest of a file, computed by the system's or a well-kept library's
// implementation (never our own), reading the file in fixed-size pieces.
#include <string>

namespace vuz::platform {

// 64 lower-case hexadecimal digits. Throws vuz::Error when the file cannot be read.
std::string file_sha256(const std::string& path);

} // namespace vuz::platform
