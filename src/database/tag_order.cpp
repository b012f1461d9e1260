#include "database/tag_order.hpp"

#include <optional>

namespace vuz::db {

namespace {

// The digits of a "BASE/<digits>" tag without their leading zeros, or nothing for any other
// tag. Compared as text of digits, so that no number is too long for a type.
std::optional<std::string_view> tag_number(std::string_view tag) {
    constexpr std::string_view kPrefix = "BASE/";
    if (!tag.starts_with(kPrefix) || tag.size() == kPrefix.size())
        return std::nullopt;
    std::string_view digits = tag.substr(kPrefix.size());
    for (char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    return digits;
}

} // namespace

TagStep tag_step(std::string_view database_tag, std::string_view announced_tag) {
    const auto have = tag_number(database_tag);
    const auto announced = tag_number(announced_tag);
    if (!have || !announced)
        return database_tag == announced_tag ? TagStep::Same : TagStep::Forward;
    if (have->size() != announced->size())
        return announced->size() > have->size() ? TagStep::Forward : TagStep::Backward;
    const int order = announced->compare(*have);
    return order == 0 ? TagStep::Same : order > 0 ? TagStep::Forward : TagStep::Backward;
}

} // namespace vuz::db
