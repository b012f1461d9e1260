/*
 * Converts UTF-8 to UTF-16 in two passes, measuring first and then filling. Empty input returns
 * early.
 */
#include "frontends/win32/win32_handles.hpp"

namespace vuz::win32 {

std::wstring Widen(std::string_view utf8) {
    if (utf8.empty())
        return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

} // namespace vuz::win32
