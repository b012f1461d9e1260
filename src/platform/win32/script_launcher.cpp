#include "platform/script_launcher.hpp"

#include <windows.h>

namespace vuz::platform {

ScriptDialect script_dialect() {
    return ScriptDialect::Batch;
}

bool start_script_hidden(const std::string& file_name) {
    // The system runs a command script through the command interpreter; the name is the
    // relative, plain-ASCII script name. Values above 31 mean the start succeeded.
    return ::WinExec(file_name.c_str(), SW_HIDE) > 31;
}

} // namespace vuz::platform
