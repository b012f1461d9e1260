#include "platform/folder_lock.hpp"

#include "core/error.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vuz::platform {

namespace {

// The folder that holds `path`, as open() takes it.
std::string folder_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

// The lock is on the installation folder itself, not on the lock file. A file can be removed
// while a run holds it: a second run then creates another under the same name and locks that
// one, and no check of the name against the locked file can help, since the new file passes
// it while the first run still holds the old, nameless one. A folder that holds the program is
// not removed, so whoever holds the folder holds it for as long as it lives. The lock file's
// name only names the folder here; on Windows the file itself is the lock.
bool FolderLock::take(const std::string& path) {
    release();
    const std::string folder = folder_of(path);
    // A folder replaced again at every look is not one to update.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Close-on-exec: only the swap script's launcher hands the descriptor on, on purpose.
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            throw Error("Não foi possível abrir a pasta \"" + folder +
                        "\" para travá-la: " + std::strerror(errno));
        // A lock on the open folder, not on the process: it lasts while any descriptor of
        // it lives, the swap script's included.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            if (err == EWOULDBLOCK)
                return false;
            throw Error("Não foi possível travar a pasta \"" + folder +
                        "\": " + std::strerror(err));
        }
        // The name must still lead to the folder locked: one moved away and replaced between
        // the open and the lock is not the folder this run works in.
        struct stat locked {};
        struct stat named {};
        if (::fstat(fd, &locked) == 0 && ::stat(folder.c_str(), &named) == 0 &&
            locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
            handle_ = fd;
            return true;
        }
        ::close(fd);
    }
    throw Error("Não foi possível travar a pasta \"" + folder + "\": ela muda a cada tentativa");
}

void FolderLock::release() noexcept {
    if (handle_ != kNone)
        ::close(static_cast<int>(handle_));
    handle_ = kNone;
}

} // namespace vuz::platform
