#include "platform/file_attributes.hpp"

#include "platform/win32/wide_text.hpp"

#include <windows.h>

namespace vuz::platform {

void clear_file_attributes(const std::string& path) noexcept {
    try {
        ::SetFileAttributesW(vuz::win32::to_wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    } catch (...) {
        // Out of memory while converting the name: the attributes simply stay.
    }
}

} // namespace vuz::platform
