#pragma once
#include <string>

namespace vuz::platform {

// True when the UTF-8 path names an existing file that is not a folder.
bool is_regular_file(const std::string& path);

} // namespace vuz::platform
