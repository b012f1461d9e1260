#pragma once
#include <functional>
#include <optional>
#include <string>

namespace vuz::platform {

// The value of an environment variable in UTF-8, or nothing when it is not set.
std::optional<std::string> environment_variable(const std::string& name);

// Takes out of this process's environment every variable whose name (UTF-8) `matches`, so
// that no process started from now on inherits it.
void remove_environment_variables(const std::function<bool(const std::string& name)>& matches);

} // namespace vuz::platform
