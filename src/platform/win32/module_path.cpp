#include "platform/module_path.hpp"

#include "core/error.hpp"
#include "platform/win32/wide_text.hpp"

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
            return win32::from_wide(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

char path_separator() {
    return '\\';
}

} // namespace vuz::platform
