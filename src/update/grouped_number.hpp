#pragma once
// Whole numbers as the pattern "##,###,##0" shows them: no decimals, digits grouped by
// threes with the user's thousands separator.
#include <cstdint>
#include <string>
#include <string_view>

namespace vuz::update {

std::string group_thousands(uint64_t n, std::string_view separator);

// "Transferidos: " + bytes / 1024 (remainder dropped), grouped, + " Kb".
std::string transferred_text(uint64_t bytes, std::string_view separator);

} // namespace vuz::update
