/*
 * Reads environment variables through the runtime's wide copy and removes the ones a predicate
 * picks. Removal first gathers the names from the process block and frees it, then clears each
 * match in both the runtime's environment and the system's.
 */
#include "platform/environment.hpp"

#include "platform/win32/wide_text.hpp"

#include <cstdlib>
#include <cwchar>
#include <vector>
#include <windows.h>

namespace vuz::platform {

std::optional<std::string> environment_variable(const std::string& name) {
    const wchar_t* value = _wgetenv(win32::to_wide(name).c_str());
    if (!value)
        return std::nullopt;
    return win32::from_wide(value);
}

void remove_environment_variables(const std::function<bool(const std::string& name)>& matches) {
    std::vector<std::wstring> names;
    if (wchar_t* block = ::GetEnvironmentStringsW()) {
        for (const wchar_t* entry = block; *entry; entry += std::wcslen(entry) + 1) {
            // Entries such as "=C:=C:\folder" hold the drives' folders, not variables.
            const std::wstring text = entry;
            // The search starts at 1 so that a leading '=' is never taken as the split; entries
            // starting with '=' are skipped outright.
            const size_t equals = text.find(L'=', 1);
            if (text[0] != L'=' && equals != std::wstring::npos)
                names.push_back(text.substr(0, equals));
        }
        ::FreeEnvironmentStringsW(block);
    }
    // matches receives each name converted to UTF-8.
    for (const std::wstring& name : names) {
        if (!matches(win32::from_wide(name)))
            continue;
        // The runtime's copy, which _wgetenv reads, and the system's, which children inherit.
        ::_wputenv((name + L"=").c_str());
        ::SetEnvironmentVariableW(name.c_str(), nullptr);
    }
}

} // namespace vuz::platform
