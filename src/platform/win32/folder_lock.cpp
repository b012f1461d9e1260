#include "platform/folder_lock.hpp"

#include "core/error.hpp"
#include "platform/win32/wide_text.hpp"

#include <windows.h>

namespace vuz::platform {

bool FolderLock::take(const std::string& path) {
    release();
    // Sharing nothing: a second run's open fails while this one, or the swap script it
    // hands the handle to, keeps the file open. Not inheritable: the programs the script
    // starts must not keep the folder locked.
    HANDLE h = ::CreateFileW(win32::to_wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        if (err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION)
            return false;
        throw Error("Não foi possível abrir o arquivo de trava \"" + path + "\" (erro " +
                    std::to_string(err) + ")");
    }
    handle_ = reinterpret_cast<std::intptr_t>(h);
    return true;
}

void FolderLock::release() noexcept {
    if (handle_ != kNone)
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = kNone;
}

} // namespace vuz::platform
