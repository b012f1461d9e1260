#include "platform/console_output.hpp"

#include <windows.h>

namespace vuz::platform {

Utf8ConsoleOutput::Utf8ConsoleOutput() {
    // Zero without a console: nothing to switch, nothing to give back.
    previous_ = ::GetConsoleOutputCP();
    if (previous_ != 0 && previous_ != CP_UTF8)
        ::SetConsoleOutputCP(CP_UTF8);
}

Utf8ConsoleOutput::~Utf8ConsoleOutput() {
    if (previous_ != 0 && previous_ != CP_UTF8)
        ::SetConsoleOutputCP(previous_);
}

} // namespace vuz::platform
