/*
 * Takes a non-blocking exclusive flock on a lock file, creating the file when it is missing, and
 * keeps the descriptor as the lock; closing it in release or in the destructor drops the lock.
 */
#include "platform/shared_folder_lock.hpp"

#include "core/error.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vuz::platform {

bool SharedFolderLock::take(const std::string& path) {
    release();
    // Close-on-exec: the swap script must not keep other stations waiting.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        throw Error("Não foi possível abrir o arquivo de trava \"" + path +
                    "\": " + std::strerror(errno));
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK, which becomes false; any
    // other failure throws.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return false;
        throw Error("Não foi possível travar o arquivo \"" + path + "\": " + std::strerror(err));
    }
    // The descriptor is stored only once the lock is held, so held() never reports an unlocked
    // file.
    handle_ = fd;
    return true;
}

void SharedFolderLock::release() noexcept {
    if (handle_ != kNone)
        ::close(static_cast<int>(handle_));
    handle_ = kNone;
}

} // namespace vuz::platform
