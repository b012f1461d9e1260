#pragma once
// UTF-8 inside the program, UTF-16 at the Windows API.
#include <string>
#include <string_view>

namespace vuz::win32 {

std::wstring to_wide(std::string_view utf8);
std::string from_wide(std::wstring_view wide);

} // namespace vuz::win32
