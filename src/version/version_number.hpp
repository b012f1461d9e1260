#pragma once
// Versions are compared as plain integers: the version text with its dots removed.
#include <cstdint>
#include <string_view>

namespace vuz {

// Reads every integer the program takes from a text: leading blanks (U+0020 only), an
// optional sign, then decimal digits or a hexadecimal number introduced by "$", "x", "X",
// "0x" or "0X" (at most eight significant digits, taken as two's complement). Nothing may
// follow the last digit. Throws vuz::ConvertError naming the whole text otherwise.
int32_t StrToInt(std::string_view text);

// The version number of a version text such as "1.0.0.5": the dots removed, the rest read
// with StrToInt ("1.0.0.5" gives 1005). Throws vuz::ConvertError with the dot-less text.
int32_t VersionNumber(std::string_view version_text);

} // namespace vuz
