#pragma once
// Filling the run context from the command line and the running program.
#include "core/run_context.hpp"

#include <string>
#include <vector>

namespace vuz {

// The creation handler's first five steps: the command line's choices, the updater's
// folder, the first blank in it, and the installed target's version number.
// arguments are arguments 1 to n; module_file_name is the running executable's full path,
// whose folder ends at its last separator. When the target exists but its version text does
// not convert, throws vuz::ConvertError after the other fields are set, LocalVersion left 0.
void fill_run_context(RunContext& context, const std::string& update_site,
                      const std::vector<std::string>& arguments,
                      const std::string& module_file_name, char separator);

// The same for the running process, with the system's module path and separator.
void fill_run_context(RunContext& context, const std::string& update_site,
                      const std::vector<std::string>& arguments);

} // namespace vuz
