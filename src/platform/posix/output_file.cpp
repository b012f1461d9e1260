/*
 * Opens files for writing through a raw descriptor, so that symbolic links are refused and the
 * descriptor is not inherited, then wraps it in a standard output stream. A failed open still
 * yields a stream, one already in the failed state, so callers check the stream rather than a null
 * pointer.
 */
#include "platform/output_file.hpp"

#include <cerrno>
#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vuz::platform {
namespace {

// The stream owns its buffer, which owns and closes the descriptor.
class DescriptorStream : public std::ostream {
  public:
    DescriptorStream(int fd, std::ios::openmode mode) : std::ostream(nullptr), buffer_(fd, mode) {
        // rdbuf is set only here, because the base class is built before buffer_ and receives no
        // buffer.
        rdbuf(&buffer_);
    }

  private:
    __gnu_cxx::stdio_filebuf<char> buffer_;
};

} // namespace

std::unique_ptr<std::ostream> open_output_file(const std::string& path, WriteMode mode) {
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC |
                      (mode == WriteMode::Append ? O_APPEND : O_TRUNC);
    int fd;
    do {
        // The open is retried while a signal interrupts it; the process umask narrows 0666.
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        auto failed = std::make_unique<std::ofstream>();
        failed->setstate(std::ios::failbit);
        return failed;
    }
    const auto open_mode = std::ios::out | std::ios::binary |
                           (mode == WriteMode::Append ? std::ios::app : std::ios::trunc);
    return std::make_unique<DescriptorStream>(fd, open_mode);
}

bool is_symbolic_link(const std::string& path) {
    struct stat st;
    // lstat looks at the link itself rather than at its target.
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace vuz::platform
