/*
 * Stores memo lines without their line ends. An addition is split by split_crlf into lines, and
 * Text() puts CR LF back after each line.
 */
#include "window/memo_lines.hpp"

#include "core/text.hpp"

namespace vuz {

void MemoLines::Add(std::string_view text) {
    for (auto& line : split_crlf(text))
        lines_.push_back(std::move(line));
}

const std::string& MemoLines::Line(size_t n) const {
    static const std::string empty;
    // n = 0 or a number past the end gives the one shared static empty string.
    return n >= 1 && n <= lines_.size() ? lines_[n - 1] : empty;
}

void MemoLines::DeleteFirst() {
    if (!lines_.empty())
        lines_.erase(lines_.begin());
}

std::string MemoLines::Text() const {
    std::string out;
    for (const auto& l : lines_) {
        out += l;
        out += "\r\n";
    }
    return out;
}

} // namespace vuz
