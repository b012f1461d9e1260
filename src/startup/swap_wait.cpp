/*
 * True only for exactly one argument, "/W" or "/w"; any further argument turns the wait off.
 */
#include "startup/swap_wait.hpp"

namespace vuz {

bool swap_wait_requested(const std::vector<std::string>& arguments) {
    return arguments.size() == 1 && (arguments[0] == "/W" || arguments[0] == "/w");
}

} // namespace vuz
