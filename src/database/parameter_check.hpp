#pragma once
// The check a statement passes before it is sent. The runner gives no parameter a value,
// so a statement that names one cannot run as written.
#include <string_view>

namespace vuz::db {

// False when, outside quoted texts ('...' or "...") and /* */ comments, the text holds a
// colon or question mark (a parameter, named or not); when a quoted text or comment is left
// open; or when nothing but blanks and control characters is left to run.
bool passes_parameter_check(std::string_view sql);

} // namespace vuz::db
