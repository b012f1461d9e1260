/*
 * Creates a new file that only its owner can read and write, and writes all the given bytes to it,
 * or leaves no file behind.
 */
#include "platform/owner_only_file.hpp"

#include "core/error.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vuz::platform {

void write_owner_only_file(const std::string& path, std::string_view bytes) {
    // With O_EXCL, an existing file or a link at the path makes the call fail instead of being
    // reused.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Error("Não foi possível criar " + path + " (já existe, ou a pasta não aceita)");
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes would loop forever, so it ends the loop as an error does.
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    const bool closed = ::close(fd) == 0;
    if (done != bytes.size() || !closed) {
        ::unlink(path.c_str());
        throw Error("Não foi possível escrever " + path);
    }
}

} // namespace vuz::platform
