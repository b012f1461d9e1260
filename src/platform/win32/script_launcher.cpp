#include "platform/script_launcher.hpp"

#include <windows.h>

namespace vuz::platform {

ScriptDialect script_dialect() {
    return ScriptDialect::Batch;
}

void start_script_hidden(const std::string& file_name) {
    // The system runs a command script through the command interpreter; the name is the
    // relative, plain-ASCII script name.
    ::WinExec(file_name.c_str(), SW_HIDE);
}

} // namespace vuz::platform
