#pragma once
// Standard input read line by line without blocking the user-interface thread for longer
// than asked, and the console a program started without one writes to.
#include <string>

namespace vuz::platform {

enum class InputPoll { Line, Nothing, End };

class ConsoleInput {
  public:
    ConsoleInput();
    ~ConsoleInput();
    ConsoleInput(const ConsoleInput&) = delete;
    ConsoleInput& operator=(const ConsoleInput&) = delete;

    // Waits at most `timeout_ms` (negative: without limit) for a complete line (UTF-8, line
    // end removed). End comes once the input is closed and every line has been given out.
    InputPoll poll_line(std::string& line, int timeout_ms);
    // True when standard input is an interactive terminal or console.
    bool is_terminal() const { return terminal_; }

  private:
    // Reads what is available within the time limit into buffer_; false at end of input.
    bool fill(int timeout_ms);
    bool take_line(std::string& line);

    std::string buffer_;
    bool ended_ = false;
    bool terminal_ = false;
};

// Joins the console of the process that started this one, where the program has none of
// its own (a windowed program started from a command prompt). Does nothing elsewhere.
void attach_parent_console();

} // namespace vuz::platform
