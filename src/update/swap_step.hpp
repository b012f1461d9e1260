#pragma once
// The update run's swap step: write the swap script into the current directory and start
// it, hidden and detached.
#include "app/run_context.hpp"

#include <string>

namespace vuz::update {

// `exe_path` is the updater's own file, whose attributes are cleared first. Throws
// vuz::Error when a name is refused (nothing written or started) or the script cannot be
// written; the start itself is not checked.
void write_and_start_swap_script(const RunContext& ctx, const std::string& exe_path);

// Writes `bytes` to `file_name`, replacing a file of that name. Throws vuz::Error.
void write_script_file(const std::string& file_name, const std::string& bytes);

} // namespace vuz::update
