#pragma once
// The few widgets the Linux window is made of. Each draws itself from plain values the
// front-end copies from the model; none of them decides anything.
#include "window/window_layout.hpp"

#include <FL/Fl_Button.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Widget.H>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vuz::fltk {

// A label without background: one row, or rows wrapped at its width and centred.
class TextLabel : public Fl_Widget {
  public:
    TextLabel(int x, int y, int w, int h, layout::Font font, bool wrap);
    void set(const std::string& text, Fl_Color color);
    // Width of the text in the label's font: labels sized to their text take it.
    int text_width() const;

  protected:
    void draw() override;

  private:
    std::string text_;
    layout::Font font_;
    bool wrap_;
};

// Horizontal bar from 0 to 100 with its percentage as text, single border, white inside.
class GaugeBar : public Fl_Widget {
  public:
    GaugeBar(int x, int y, int w, int h, Fl_Color text_color);
    void set_progress(int percent);

  protected:
    void draw() override;

  private:
    int progress_ = 0;
};

// A push button that reports clicks and focus and leaves every key to its window.
class PushButton : public Fl_Button {
  public:
    PushButton(int x, int y, int w, int h, layout::Font font);
    // `caption` may mark its accelerator letter with "&", which is shown underlined.
    void set_caption(const std::string& caption);
    void set_picture(const unsigned char* rgba16);
    std::function<void()> on_press;
    std::function<void()> on_focus;

  protected:
    void draw() override;
    int handle(int event) override;

  private:
    std::string caption_;
    layout::Font font_;
    std::unique_ptr<Fl_RGB_Image> picture_;
};

// A memo that shows its lines wrapped at its width, with no scroll bars and no input.
class MemoView : public Fl_Widget {
  public:
    MemoView(int x, int y, int w, int h, layout::Font font, bool border);
    void set_lines(std::vector<std::string> lines);
    void set_colors(Fl_Color background, Fl_Color text);
    // The width its rows wrap at, for a memo `width` pixels wide.
    static int TextWidth(int width, bool border) { return width - (border ? 4 : 0) - 2; }

  protected:
    void draw() override;

  private:
    std::vector<std::string> lines_;
    layout::Font font_;
    bool border_;
    Fl_Color background_ = FL_WHITE;
    Fl_Color text_ = FL_BLACK;
};

// A status bar with one panel reaching to its right end.
class StatusPanel : public Fl_Widget {
  public:
    StatusPanel(int x, int y, int w, int h);
    void set_text(const std::string& text);

  protected:
    void draw() override;

  private:
    std::string text_;
};

// Draws `text` (UTF-8, no symbol or "&" processing) with the current font.
void DrawText(const std::string& text, int x, int y, int w, int h, Fl_Align align);

// Rows of `text` wrapped at `width` in the current font.
std::vector<std::string> WrapRows(const std::string& text, int width);

} // namespace vuz::fltk
