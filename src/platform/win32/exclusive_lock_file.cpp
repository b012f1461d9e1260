/*
 * Opens or creates a lock file that shares nothing and passes the handle back as an integer. It
 * returns -1 when another holder blocks the open, and close_lock_file ignores that -1.
 */
#include "platform/win32/exclusive_lock_file.hpp"

#include "core/error.hpp"
#include "platform/win32/wide_text.hpp"

#include <windows.h>

namespace vuz::win32 {

std::intptr_t open_exclusive_lock_file(const std::string& path) {
    HANDLE h = ::CreateFileW(to_wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        // Only these two codes mean someone else holds the file; any other failure, such as denied
        // access or a missing folder, throws instead.
        if (err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION)
            return -1;
        throw Error("Não foi possível abrir o arquivo de trava \"" + path + "\" (erro " +
                    std::to_string(err) + ")");
    }
    return reinterpret_cast<std::intptr_t>(h);
}

void close_lock_file(std::intptr_t handle) noexcept {
    if (handle != -1)
        ::CloseHandle(reinterpret_cast<HANDLE>(handle));
}

} // namespace vuz::win32
