#include "platform/console_output.hpp"

namespace vuz::platform {

// Terminals take the program's UTF-8 as it is.
Utf8ConsoleOutput::Utf8ConsoleOutput() = default;
Utf8ConsoleOutput::~Utf8ConsoleOutput() = default;

} // namespace vuz::platform
