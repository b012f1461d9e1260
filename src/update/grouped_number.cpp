/*
 * Formats whole numbers with a separator between groups of three digits, and byte counts as whole
 * kilobytes.
 */
#include "update/grouped_number.hpp"

namespace vuz::update {

std::string group_thousands(uint64_t n, std::string_view separator) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit that leaves a multiple of three digits after it, so
        // "1234567" becomes "1.234.567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

std::string transferred_text(uint64_t bytes, std::string_view separator) {
    return "Transferidos: " + group_thousands(bytes / 1024, separator) + " Kb";
}

} // namespace vuz::update
