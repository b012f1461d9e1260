/*
 * Reads single variables with getenv and removes every variable whose name the predicate accepts.
 * The names are gathered before any removal.
 */
#include "platform/environment.hpp"

#include <cstdlib>
#include <vector>

extern char** environ;

namespace vuz::platform {

std::optional<std::string> environment_variable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value)
        return std::nullopt;
    return std::string(value);
}

void remove_environment_variables(const std::function<bool(const std::string& name)>& matches) {
    // Names first: unsetenv changes the array being read.
    std::vector<std::string> names;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text = *entry;
        // An entry without '=' is taken whole as its name.
        names.push_back(text.substr(0, text.find('=')));
    }
    for (const std::string& name : names)
        if (matches(name))
            ::unsetenv(name.c_str());
}

} // namespace vuz::platform
