/*
 * Fills ConsoleInput's buffer from standard input, waiting up to timeout_ms. fill returns true on
 * a timeout, when no readable event is reported, or after appending data. It returns false on a
 * poll or read error and at end of input.
 */
#include "platform/console_input.hpp"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace vuz::platform {

ConsoleInput::ConsoleInput() : terminal_(isatty(STDIN_FILENO) == 1) {}
ConsoleInput::~ConsoleInput() = default;

bool ConsoleInput::fill(int timeout_ms) {
    pollfd pfd{STDIN_FILENO, POLLIN, 0};
    int ready;
    do {
        // A signal that interrupts the wait restarts it with the full timeout.
        ready = ::poll(&pfd, 1, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0)
        return false;
    if (ready == 0)
        return true;
    if ((pfd.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0)
        return true;
    char chunk[4096];
    ssize_t n;
    do {
        n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    } while (n < 0 && errno == EINTR);
    // Zero means end of input, such as a closed pipe, and is reported like an error.
    if (n <= 0)
        return false;
    buffer_.append(chunk, static_cast<size_t>(n));
    return true;
}

void attach_parent_console() {}

} // namespace vuz::platform
