/*
 * Reads one key of an INI file through the Windows profile API, converting the names and the
 * result between UTF-8 and UTF-16.
 */
#include "platform/profile_reader.hpp"

#include "platform/win32/wide_text.hpp"

#include <windows.h>

namespace vuz::platform {

std::string read_profile_string(const std::string& path, const std::string& section,
                                const std::string& key) {
    wchar_t buffer[2048];
    DWORD n =
        ::GetPrivateProfileStringW(win32::to_wide(section).c_str(), win32::to_wide(key).c_str(),
                                   L"", buffer, 2048, win32::to_wide(path).c_str());
    return win32::from_wide(std::wstring_view(buffer, n));
}

} // namespace vuz::platform
