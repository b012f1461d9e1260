#include "platform/module_path.hpp"

#include "core/error.hpp"
#include "platform/win32/plain_path.hpp"
#include "platform/win32/wide_text.hpp"

#include <utility>
#include <windows.h>

namespace vuz::platform {

std::string module_file_name() {
    // Long paths exceed MAX_PATH; grow until the name fits.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            throw Error("O caminho do programa não pôde ser lido");
        if (n < buffer.size()) {
            buffer.resize(n);
            // The folder taken from it ends up in a command script, which the command
            // interpreter reads only in the plain form.
            return win32::from_wide(win32::plain_path_form(std::move(buffer)));
        }
        buffer.resize(buffer.size() * 2);
    }
}

char path_separator() {
    return '\\';
}

} // namespace vuz::platform
