#pragma once
// The text front-end: every change a user would see becomes one line on standard output,
// and button presses come as lines on standard input. For automation and for machines
// without a display.
#include "platform/console_input.hpp"
#include "frontends/frontend.hpp"

#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace vuz {

class TextFrontend : public Frontend {
  public:
    // `out` receives the lines; `answer_boxes` makes boxes and dialogs take their default
    // button at once (standard input is not a terminal).
    TextFrontend(std::FILE* out, bool answer_boxes);

    void show_main_window(UpdaterWindow& window, WindowInput& input) override;
    void close_main_window() override;
    void process_pending() override;
    void wait_message() override;
    void show_box(const StandardBox& box) override;
    void run_dialog(MessageDialog& dialog, const std::function<bool()>& quit_pending) override;
    // Rows at an average width of 7 pixels a character, wrapping at blanks.
    int wrapped_rows(const MemoLines& lines, int width) override;
    ScreenMetrics screen_metrics() override { return ScreenMetrics{}; }

    platform::ConsoleInput& input() { return console_; }

  private:
    struct Shown {
        std::string text;
        bool enabled = false;
        bool visible = false;
        Color color = Color::WindowText;
        int progress = 0;
        std::vector<std::string> lines;
    };

    void print(const std::string& line);
    void print_text(const std::string& head, const std::string& text);
    void changed(const Control& c);
    void print_control(const Control& c, bool all);
    void print_enabled();
    void print_focus(const Control* c);
    // Reads what the input holds (waiting at most `timeout_ms`) into pending_.
    void read_input(int timeout_ms);
    // Hands the pending lines to the main window; false when none was there.
    bool dispatch_pending();
    void dispatch_line(const std::string& line);

    std::FILE* out_;
    bool answer_boxes_;
    platform::ConsoleInput console_;
    std::deque<std::string> pending_;
    bool input_ended_ = false;
    bool end_reported_ = false;
    UpdaterWindow* window_ = nullptr;
    WindowInput* input_ = nullptr;
    std::map<std::string, Shown> shown_;
    std::string enabled_line_;
};

} // namespace vuz
