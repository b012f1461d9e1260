#pragma once
// The switch the swap script starts the updater with to wait between two attempts where the
// system's ping cannot run: "/W". The updater then only waits a second and ends, showing
// nothing and writing nothing.
#include <chrono>
#include <string>
#include <vector>

namespace vuz {

inline constexpr std::chrono::seconds kSwapWait{1};

// Whether the arguments are exactly "/W" (any letter case).
bool swap_wait_requested(const std::vector<std::string>& arguments);

} // namespace vuz
