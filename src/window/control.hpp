#pragma once
// One control of a window model: the properties the program's logic changes. Every change
// is reported to the window's listener, so front-ends redraw exactly what changed.
#include "window/memo_lines.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vuz {

enum class Color { WindowText, Blue, Red, Gray, HotLight, Navy, Black, White, Lime, Highlight };

class Control;
using ChangeListener = std::function<void(const Control&)>;

class Control {
  public:
    Control(std::string name, std::string text, bool enabled, bool visible, Color color,
            const ChangeListener* listener)
        : name_(std::move(name)), text_(std::move(text)), enabled_(enabled), visible_(visible),
          color_(color), listener_(listener) {}
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& name() const { return name_; }
    const std::string& text() const { return text_; }
    bool enabled() const { return enabled_; }
    bool visible() const { return visible_; }
    Color font_color() const { return color_; }
    int progress() const { return progress_; } // Gauge1 only: 0 to 100

    void set_text(std::string_view t) { update(text_, std::string(t)); }
    void set_enabled(bool e) { update(enabled_, e); }
    void set_visible(bool v) { update(visible_, v); }
    void set_font_color(Color c) { update(color_, c); }
    void set_progress(int p) { update(progress_, p); }

    // Memos only: their lines. Changes go through these so that they are reported.
    const MemoLines& lines() const { return lines_; }
    void add_line(std::string_view text) { lines_.Add(text), notify(); }
    void delete_first_line() { lines_.DeleteFirst(), notify(); }
    void clear_lines() { lines_.Clear(), notify(); }
    void assign_lines(std::vector<std::string> l) { lines_.Assign(std::move(l)), notify(); }

  private:
    template <class T> void update(T& field, T value) {
        if (field == value)
            return;
        field = std::move(value);
        notify();
    }
    void notify() const {
        if (listener_ && *listener_)
            (*listener_)(*this);
    }

    std::string name_;
    std::string text_;
    bool enabled_;
    bool visible_;
    Color color_;
    int progress_ = 0;
    MemoLines lines_;
    const ChangeListener* listener_;
};

} // namespace vuz
