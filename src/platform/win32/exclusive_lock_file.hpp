#pragma once
// The one way this platform holds a lock file: opened sharing nothing, so that any other
// open fails while the handle lives, also through the server of a share. Not inheritable.
#include <cstdint>
#include <string>

namespace vuz::win32 {

// The open handle as an integer; -1 when another process holds the file. Throws vuz::Error
// when it cannot be opened for another reason.
std::intptr_t open_exclusive_lock_file(const std::string& path);
void close_lock_file(std::intptr_t handle) noexcept;

} // namespace vuz::win32
