#pragma once
// The system's 8-bit ("ANSI") code page, in which the command interpreter reads scripts.
#include <optional>
#include <string>
#include <string_view>

namespace vuz::platform {

// UTF-8 to the ANSI code page; nothing when a character has no place in the code page or
// the text is not valid UTF-8. Outside Windows the code page is Windows-1252.
std::optional<std::string> to_ansi_code_page(std::string_view utf8);

// UTF-8 to the OEM code page, the one the command interpreter reads a batch file in;
// nothing as above. Outside Windows the code page is 437, Wine's default.
std::optional<std::string> to_oem_code_page(std::string_view utf8);

} // namespace vuz::platform
