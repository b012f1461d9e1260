#pragma once
// The switch the swap script starts the updater with when it gave up after the updater had
// closed: "/F <code>". The updater then only tells the user why the update was not
// completed, and ends.
#include <optional>
#include <string>
#include <vector>

namespace vuz {

// The box text when the arguments are "/F" (any letter case) and a code; nothing otherwise.
std::optional<std::string> swap_failure_notice(const std::vector<std::string>& arguments);

} // namespace vuz
