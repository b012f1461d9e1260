#pragma once
// Clearing a file's attributes (read-only, hidden, system, archive) so that it can later be
// renamed or replaced. The outcome is not reported.
#include <string>

namespace vuz::platform {

// `path` is UTF-8.
void clear_file_attributes(const std::string& path) noexcept;

} // namespace vuz::platform
