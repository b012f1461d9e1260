#pragma once
// A front-end for tests: the user is a script of actions played at the message processing
// points, and everything the program shows is written down as lines, as a user would read
// it. Text wraps at a fixed 7 pixels a character.
#include "frontends/frontend.hpp"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace vuz::test {

class ScriptedFrontend : public Frontend {
  public:
    using Action = std::function<void(WindowInput&, UpdaterWindow&)>;
    using DialogAction = std::function<void(MessageDialog&)>;

    // What the user saw, in order: "window shown", "box Error <caption>: <text>",
    // "dialog <caption>: <text>", "window closed".
    std::vector<std::string> seen;
    // The user's actions on the main window, one at each processing of messages.
    std::deque<Action> actions;
    // How the user answers each dialog; an unanswered dialog is closed with "OK"/Enter.
    std::deque<DialogAction> dialog_actions;
    // The dialog models as they were when shown.
    std::vector<std::string> dialog_buttons;
    int pumps = 0;
    bool window_on_screen = false;
    // Snapshot of the window when it came up: Label2, enabled buttons, focus.
    std::string window_at_show;

    ScreenMetrics metrics{1024, 768, 16, 39};

    void show_main_window(UpdaterWindow& window, WindowInput& input) override {
        window_ = &window;
        input_ = &input;
        window_on_screen = true;
        seen.push_back("window shown");
        window_at_show = describe(window);
    }
    void close_main_window() override {
        window_on_screen = false;
        seen.push_back("window closed");
    }
    void process_pending() override {
        ++pumps;
        play();
    }
    void wait_message() override {
        // An exhausted script closes the window, so that every loop ends.
        if (!play() && input_)
            input_->close_window();
    }
    void show_box(const StandardBox& box) override {
        static const char* kinds[] = {"Message", "Error", "Attention"};
        seen.push_back(std::string("box ") + kinds[static_cast<int>(box.kind)] + " " + box.caption +
                       ": " + box.text);
    }
    void run_dialog(MessageDialog& dialog, const std::function<bool()>& quit_pending) override {
        seen.push_back("dialog " + dialog.caption + ": " + dialog.memo.Line(1));
        std::string b;
        for (const auto& button : dialog.buttons())
            b += (b.empty() ? "" : ",") + button.caption;
        dialog_buttons.push_back(b);
        while (!dialog.closed()) {
            if (quit_pending()) {
                dialog.close_cancelled();
                break;
            }
            if (dialog_actions.empty()) {
                dialog.key_enter();
                if (!dialog.closed())
                    dialog.close_cancelled();
                break;
            }
            auto action = std::move(dialog_actions.front());
            dialog_actions.pop_front();
            action(dialog);
        }
    }
    int wrapped_rows(const MemoLines& lines, int width) override {
        const size_t per_row = static_cast<size_t>(width / 7);
        int rows = 0;
        for (const auto& l : lines.Lines())
            rows += l.empty() ? 1 : static_cast<int>((l.size() + per_row - 1) / per_row);
        return rows;
    }
    ScreenMetrics screen_metrics() override { return metrics; }

    static std::string describe(UpdaterWindow& w) {
        std::string s = w.Label2.text() + " | enabled:";
        for (Control* c : w.tab_order())
            if (c->enabled())
                s += " " + c->text() + ";";
        s += " | focus: " + (w.focused() ? w.focused()->text() : std::string("none"));
        return s;
    }

  private:
    bool play() {
        if (actions.empty() || !input_)
            return false;
        auto action = std::move(actions.front());
        actions.pop_front();
        action(*input_, *window_);
        return true;
    }

    UpdaterWindow* window_ = nullptr;
    WindowInput* input_ = nullptr;
};

} // namespace vuz::test
