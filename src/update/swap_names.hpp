#pragma once
// The names that go into the swap script.
#include "platform/local_time.hpp"

#include <string>

namespace vuz::update {

// Throws vuz::Error unless `name` is a plain file name that Windows allows and the swap
// script can quote: no double quote, control character, path separator or any of <>|?*:,
// not empty, "." or "..", not ending in a dot or a blank (Windows would drop them and name
// another file) and no device name (con, prn, aux, nul, com1-9, lpt1-9, with any
// extension). A "%" is allowed; the batch script doubles it.
void check_file_name(const std::string& name);

// "yyyymmdd_hhnn", digits and the underscore only.
std::string time_stamp(const platform::LocalDateTime& t);

// `target_exe` with every ".exe" (any letter case) replaced by the stamp, then ".exe".
std::string backup_name(const std::string& target_exe, const std::string& stamp);

} // namespace vuz::update
