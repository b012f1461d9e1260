#include "platform/shared_folder_lock.hpp"

#include "platform/win32/exclusive_lock_file.hpp"

namespace vuz::platform {

bool SharedFolderLock::take(const std::string& path) {
    release();
    // Another station's open fails while this one keeps the file; the swap script never
    // inherits it.
    handle_ = win32::open_exclusive_lock_file(path);
    return held();
}

void SharedFolderLock::release() noexcept {
    win32::close_lock_file(handle_);
    handle_ = kNone;
}

} // namespace vuz::platform
