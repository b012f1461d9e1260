#include "platform/shared_folder_lock.hpp"

#include "core/error.hpp"
#include "platform/win32/wide_text.hpp"

#include <windows.h>

namespace vuz::platform {

bool SharedFolderLock::take(const std::string& path) {
    release();
    // Sharing nothing: another station's open fails while this one keeps the file, also
    // through the server of a share. Not inheritable: the swap script must not keep it.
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

void SharedFolderLock::release() noexcept {
    if (handle_ != kNone)
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = kNone;
}

} // namespace vuz::platform
