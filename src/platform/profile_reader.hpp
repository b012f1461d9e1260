#pragma once
// Values of a Windows profile (INI) file, read with the system reader's rules: section and
// key match without regard to case, blanks around a value are dropped, one pair of quotes
// enclosing the whole value is dropped, a value is cut at 2047 characters, and a missing
// file, section or key gives the empty text. Never throws for a missing file.
#include <string>

namespace vuz::platform {

std::string read_profile_string(const std::string& path, const std::string& section,
                                const std::string& key);

} // namespace vuz::platform
