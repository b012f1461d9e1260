#pragma once
#include <optional>
#include <string>

namespace vuz::platform {

// The value of an environment variable in UTF-8, or nothing when it is not set.
std::optional<std::string> environment_variable(const std::string& name);

} // namespace vuz::platform
