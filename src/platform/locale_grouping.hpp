#pragma once
// The user's thousands separator, for numbers the window shows grouped by threes.
#include <string>

namespace vuz::platform {

// UTF-8; empty when the user's locale groups no digits.
std::string thousands_separator();

} // namespace vuz::platform
