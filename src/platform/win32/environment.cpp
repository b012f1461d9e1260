#include "platform/environment.hpp"

#include "platform/win32/wide_text.hpp"

#include <cstdlib>

namespace vuz::platform {

std::optional<std::string> environment_variable(const std::string& name) {
    const wchar_t* value = _wgetenv(win32::to_wide(name).c_str());
    if (!value)
        return std::nullopt;
    return win32::from_wide(value);
}

} // namespace vuz::platform
