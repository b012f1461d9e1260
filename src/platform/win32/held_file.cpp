/*
 * Keeps a file open for reading while it is checked and hashed, so it stays as it is until
 * release. Separately, flushes a file's written data to disk by its path.
 */
#include "platform/held_file.hpp"

#include "platform/win32/wide_text.hpp"

#include <windows.h>

namespace vuz::platform {

// Any file already held is released first, so a failed hold leaves nothing held and returns false.
bool HeldFile::hold(const std::string& path) {
    release();
    // Read sharing only: the checks and the hash read it, nobody writes, renames or deletes it.
    HANDLE h = ::CreateFileW(win32::to_wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    handle_ = reinterpret_cast<std::intptr_t>(h);
    return true;
}

void HeldFile::release() noexcept {
    if (handle_ != kNone)
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = kNone;
}

// GENERIC_WRITE is what FlushFileBuffers needs; full sharing lets the open succeed beside other
// handles that allow writing, and the result is the flush's.
bool flush_to_disk(const std::string& path) {
    HANDLE h = ::CreateFileW(win32::to_wide(path).c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = ::FlushFileBuffers(h) != 0;
    ::CloseHandle(h);
    return ok;
}

} // namespace vuz::platform
