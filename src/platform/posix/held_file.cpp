/*
 * Keeps a file open for as long as a HeldFile lives, and pushes a written file and its folder
 * entry to disk. hold drops any earlier handle before it opens, and release closes the handle and
 * resets it to kNone, so either may be called again safely.
 */
#include "platform/held_file.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace vuz::platform {

bool HeldFile::hold(const std::string& path) {
    release();
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, so hold
    // returns false rather than holding the link's target.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    handle_ = fd;
    return true;
}

void HeldFile::release() noexcept {
    if (handle_ != kNone)
        ::close(static_cast<int>(handle_));
    handle_ = kNone;
}

bool flush_to_disk(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    // The file's name lives in its folder: that too must reach the disk.
    const auto slash = path.find_last_of('/');
    // The trailing slash is kept: "/x" gives "/" rather than an empty path, and "a/b" gives "a/".
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    if (dir < 0)
        return false;
    // The folder's fsync runs even when the file's failed; the result is true only when both
    // succeeded.
    ok = ::fsync(dir) == 0 && ok;
    ::close(dir);
    return ok;
}

} // namespace vuz::platform
