/*
 * Turns long-prefixed Windows paths back into the form ordinary programs read, and keeps the
 * prefix when the shorter form would still be too long.
 */
#include "platform/win32/plain_path.hpp"

#include <string_view>
#include <windows.h>

namespace vuz::win32 {

namespace {

bool drive_path(std::wstring_view p) {
    return p.size() >= 3 && ((p[0] >= L'A' && p[0] <= L'Z') || (p[0] >= L'a' && p[0] <= L'z')) &&
           p[1] == L':' && p[2] == L'\\';
}

} // namespace

std::wstring plain_path_form(std::wstring path) {
    constexpr std::wstring_view long_unc = L"\\\\?\\UNC\\";
    constexpr std::wstring_view long_prefix = L"\\\\?\\";
    constexpr std::wstring_view nt_unc = L"UNC\\";
    // Wine's "UNC\srv\s\a.exe" gets the long prefix first, so it takes the UNC branch below and
    // becomes "\\srv\s\a.exe".
    if (path.starts_with(nt_unc))
        path.insert(0, long_prefix);
    std::wstring plain;
    if (path.starts_with(long_unc))
        plain = L"\\\\" + path.substr(long_unc.size());
    else if (path.starts_with(long_prefix) && drive_path(std::wstring_view(path).substr(4)))
        plain = path.substr(long_prefix.size());
    else
        return path;
    // A result of MAX_PATH characters or more gives back the prefixed path instead, which for
    // Wine's form now includes the added prefix.
    return plain.size() < MAX_PATH ? plain : path;
}

} // namespace vuz::win32
