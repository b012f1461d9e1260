/*
 * Turns the program's output into lines and searches them: take appends raw bytes and moves each
 * complete line into lines_, finish keeps an unterminated tail as a last line, and wait_for reads
 * more until a wanted line appears.
 */
#include "core/text.hpp"
#include "ui/program_session.hpp"

#include <algorithm>

namespace vuz::test {

void ProgramSession::take(const char* data, size_t n) {
    partial_.append(data, n);
    while (auto line = take_line(partial_))
        lines_.push_back(std::move(*line));
}

void ProgramSession::finish() {
    if (!partial_.empty())
        lines_.push_back(partial_);
    partial_.clear();
}

// checked_ marks lines already compared, so each match is used up, and waiting twice for the same
// text needs it printed twice.
bool ProgramSession::wait_for(const std::string& line, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        for (; checked_ < lines_.size(); ++checked_)
            if (lines_[checked_] == line) {
                ++checked_;
                return true;
            }
        if (std::chrono::steady_clock::now() >= end)
            return false;
        if (!read_some(100)) {
            for (; checked_ < lines_.size(); ++checked_)
                if (lines_[checked_] == line)
                    return ++checked_, true;
            return false;
        }
    }
}

std::vector<std::string> ProgramSession::lines_from(const std::string& from) const {
    auto it = std::find(lines_.begin(), lines_.end(), from);
    return {it, lines_.end()};
}

} // namespace vuz::test
