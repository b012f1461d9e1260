#include "platform/folder_lock.hpp"

#include "platform/win32/exclusive_lock_file.hpp"

namespace vuz::platform {

bool FolderLock::take(const std::string& path) {
    release();
    // A second run's open fails while this one, or the swap script it hands the handle to,
    // keeps the file open; the programs the script starts never inherit it.
    handle_ = win32::open_exclusive_lock_file(path);
    return held();
}

void FolderLock::release() noexcept {
    win32::close_lock_file(handle_);
    handle_ = kNone;
}

} // namespace vuz::platform
