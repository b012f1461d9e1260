#pragma once
// The rules of the Windows profile (INI) reader applied to a file's bytes, apart from the
// file itself so that any bytes at all can be fed to it.
#include <string>
#include <string_view>

namespace vuz::platform {

// The value of `key` in the first section named `section`, or the empty text. The file's
// encoding follows its byte-order mark (UTF-8, UTF-16LE, UTF-16BE); without one, a value
// that is valid UTF-8 is kept (a file written on Linux) and any other is read in the ANSI
// code page, as the ERP writes it. Lines end at CR or LF; section and key names match
// without regard to case and blanks; a NUL ends a name or value; one pair of enclosing
// quotes is dropped; a value is cut at 2047 characters.
std::string profile_value(std::string_view file_bytes, std::string_view section,
                          std::string_view key);

} // namespace vuz::platform
