/*
 * A path counts as a regular file when it has attributes and is not a directory, so a path that
 * cannot be read at all counts as no file.
 */
#include "platform/regular_file.hpp"

#include "platform/win32/wide_text.hpp"

#include <windows.h>

namespace vuz::platform {

bool is_regular_file(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(win32::to_wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace vuz::platform
