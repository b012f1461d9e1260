#pragma once
// The full path of the running executable, as the system knows it (UTF-8).
#include <string>

namespace vuz::platform {

std::string module_file_name();

// The separator that closes a folder path: '\' on Windows, '/' elsewhere.
char path_separator();

} // namespace vuz::platform
