#include "window/memo_lines.hpp"

namespace vuz {

void MemoLines::Add(std::string_view text) {
    size_t start = 0;
    for (;;) {
        size_t crlf = text.find("\r\n", start);
        if (crlf == std::string_view::npos) {
            lines_.emplace_back(text.substr(start));
            return;
        }
        lines_.emplace_back(text.substr(start, crlf - start));
        start = crlf + 2;
    }
}

const std::string& MemoLines::Line(size_t n) const {
    static const std::string empty;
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
