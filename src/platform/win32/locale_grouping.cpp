/*
 * Gives the user's thousands separator in UTF-8, or an empty string when none can be read.
 */
#include "platform/locale_grouping.hpp"

#include "platform/win32/wide_text.hpp"

#include <windows.h>

namespace vuz::platform {

std::string thousands_separator() {
    wchar_t sep[8] = {};
    int n = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STHOUSAND, sep, 8);
    // n counts the terminator, so 2 means one character, and 1 or 0 means nothing usable.
    if (n <= 1)
        return {};
    return vuz::win32::from_wide(std::wstring_view(sep, static_cast<std::size_t>(n - 1)));
}

} // namespace vuz::platform
