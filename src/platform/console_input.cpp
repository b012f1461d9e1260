#include "platform/console_input.hpp"

namespace vuz::platform {

bool ConsoleInput::take_line(std::string& line) {
    const size_t nl = buffer_.find('\n');
    if (nl == std::string::npos) {
        if (!ended_ || buffer_.empty())
            return false;
        line = std::move(buffer_); // a last line without its line end
        buffer_.clear();
        return true;
    }
    line = buffer_.substr(0, nl);
    buffer_.erase(0, nl + 1);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

InputPoll ConsoleInput::poll_line(std::string& line, int timeout_ms) {
    if (take_line(line))
        return InputPoll::Line;
    while (!ended_) {
        if (!fill(timeout_ms))
            ended_ = true;
        if (take_line(line))
            return InputPoll::Line;
        if (timeout_ms >= 0 && !ended_)
            return InputPoll::Nothing;
    }
    return take_line(line) ? InputPoll::Line : InputPoll::End;
}

} // namespace vuz::platform
