#pragma once
// A file only the current user can read, such as a private key: mode 0600 on POSIX; on
// Windows a protected DACL with one entry, for the user's own SID. The protection is given
// when the file is created, so it is never readable by others, not even briefly.
#include <string>
#include <string_view>

namespace vuz::platform {

// Creates `path` (UTF-8; it must not exist yet) and writes `bytes` to it. Throws vuz::Error
// when the file exists or cannot be created or written; a file left half-written is removed.
void write_owner_only_file(const std::string& path, std::string_view bytes);

} // namespace vuz::platform
