/*
 * Implements the FLTK widgets of the window: each draw() paints the text, font and colours its
 * setters stored, and the palette-driven ones read CurrentPalette() at every redraw. The setters
 * only store values and do not call redraw(). WrapRows feeds WrapLine with fl_width in the current
 * font, so the wrapping label and MemoView call SetFont before wrapping. PushButton routes FLTK's
 * callback to on_press and its focus event to on_focus, and declines every key except the space
 * bar so that the window receives them.
 */
#include "frontends/fltk/fltk_widgets.hpp"

#include "frontends/fltk/fltk_look.hpp"
#include "frontends/fltk/word_wrap.hpp"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace vuz::fltk {

void DrawText(const std::string& text, int x, int y, int w, int h, Fl_Align align) {
    fl_draw(text.c_str(), x, y, w, h, align, nullptr, 0);
}

std::vector<std::string> WrapRows(const std::string& text, int width) {
    std::vector<std::string> out;
    // Offsets are in bytes, so a multi-byte UTF-8 character is measured whole; fl_width measures
    // in whatever font was set last, which is why callers set the font first.
    auto measure = [](std::string_view s, size_t off, size_t n) {
        return fl_width(s.data() + off, static_cast<int>(n));
    };
    // Rows are byte ranges of `text` and each is copied out; blanks at a break fall outside both
    // rows and are dropped, and an empty text still yields one empty row.
    for (const Row& r : WrapLine(text, width, measure))
        out.push_back(text.substr(r.begin, r.end - r.begin));
    return out;
}

TextLabel::TextLabel(int x, int y, int w, int h, layout::Font font, bool wrap)
    : Fl_Widget(x, y, w, h), font_(font), wrap_(wrap) {
    box(FL_NO_BOX);
}

void TextLabel::set(const std::string& text, Fl_Color color) {
    text_ = text;
    labelcolor(color);
}

// Sets the font itself because fl_width measures in the current font; adding 0.5 rounds to the
// nearest pixel, so 41.6 gives 42.
int TextLabel::text_width() const {
    SetFont(font_);
    return static_cast<int>(fl_width(text_.c_str()) + 0.5);
}

void TextLabel::draw() {
    SetFont(font_);
    fl_color(labelcolor());
    // An unwrapped label draws its whole string as one row from its top-left corner.
    if (!wrap_) {
        DrawText(text_, x(), y(), w(), h(), FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE);
        return;
    }
    // Wrapped rows are centred one font height apart; the clip keeps rows past the label's height
    // from painting outside it.
    fl_push_clip(x(), y(), w(), h());
    int row_y = y();
    for (const std::string& row : WrapRows(text_, w())) {
        DrawText(row, x(), row_y, w(), fl_height(), FL_ALIGN_CENTER | FL_ALIGN_INSIDE);
        row_y += fl_height();
    }
    fl_pop_clip();
}

GaugeBar::GaugeBar(int x, int y, int w, int h, Fl_Color text_color) : Fl_Widget(x, y, w, h) {
    labelcolor(text_color);
}

void GaugeBar::set_progress(int percent) {
    // Clamps to 0..100, so -5 becomes 0 and 130 becomes 100; draw() depends on this range for the
    // fill width.
    progress_ = percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

void GaugeBar::draw() {
    fl_rectf(x(), y(), w(), h(), FL_WHITE);
    fl_rect(x(), y(), w(), h(), FL_BLACK);
    // The fill stays inside the one-pixel border: with w() = 202 at 37%, inner is 200 and filled
    // is 74. Integer division rounds down, so very small values paint no fill.
    int inner = w() - 2;
    int filled = inner * progress_ / 100;
    if (filled > 0)
        fl_rectf(x() + 1, y() + 1, filled, h() - 2, ToFl(Color::Lime));
    SetFont(layout::kWindowFont);
    fl_color(labelcolor());
    DrawText(std::to_string(progress_) + "%", x(), y(), w(), h(), FL_ALIGN_CENTER);
}

PushButton::PushButton(int x, int y, int w, int h, layout::Font font)
    : Fl_Button(x, y, w, h), font_(font) {
    // The captureless lambda converts to FLTK's plain callback pointer; the widget is cast back to
    // reach on_press, and an unset on_press makes the click do nothing.
    callback([](Fl_Widget* w, void*) {
        auto* b = static_cast<PushButton*>(w);
        if (b->on_press)
            b->on_press();
    });
}

void PushButton::set_caption(const std::string& caption) {
    caption_ = caption;
}

void PushButton::set_picture(const unsigned char* rgba16) {
    picture_ = std::make_unique<Fl_RGB_Image>(rgba16, 16, 16, 4);
}

int PushButton::handle(int event) {
    switch (event) {
    // Returning 0 declines the event, so FLTK offers it elsewhere instead of the button acting on
    // a shortcut.
    case FL_SHORTCUT:
        return 0; // keys are the window's: it reports them to the model
    case FL_KEYBOARD:
        // Only the space bar reaches Fl_Button, which presses the button; Enter and every other
        // key are declined and left to the window.
        if (Fl::event_key() != ' ')
            return 0;
        break;
    case FL_FOCUS: {
        // Fl_Button handles the focus first, so the change is in place before on_focus reports it
        // to the model.
        int used = Fl_Button::handle(event);
        if (on_focus)
            on_focus();
        return used;
    }
    default:
        break;
    }
    return Fl_Button::handle(event);
}

void PushButton::draw() {
    const layout::Palette& p = CurrentPalette();
    // value() is non-zero while the button is held down, and that state is painted in the focus
    // colour.
    bool pressed = value() != 0;
    fl_rectf(x(), y(), w(), h(), ToFl(pressed ? p.focus : p.button));
    fl_rect(x(), y(), w(), h(), ToFl(p.button_border));
    // An inactive button shows no focus ring, even when it holds the focus.
    bool focused = Fl::focus() == this && active_r();
    if (focused) {
        fl_rect(x(), y(), w(), h(), ToFl(p.focus));
        fl_color(ToFl(p.button_text));
        fl_line_style(FL_DOT);
        fl_rect(x() + 3, y() + 3, w() - 6, h() - 6);
        fl_line_style(0);
    }
    // "&" marks the accelerator letter: drop it and underline the letter that follows.
    std::string shown;
    size_t underline = std::string::npos;
    for (size_t i = 0; i < caption_.size(); ++i) {
        // A trailing "&" has no letter after it and is kept as text; with several markers the last
        // one wins. For example, "&Sim" gives shown "Sim" with underline 0.
        if (caption_[i] == '&' && i + 1 < caption_.size()) {
            underline = shown.size();
            continue;
        }
        shown += caption_[i];
    }
    SetFont(font_);
    int text_w = static_cast<int>(fl_width(shown.c_str()) + 0.5);
    // The picture and the text are centred together as one block, with 4 pixels between the
    // 16-pixel picture and the text.
    int pic_w = picture_ ? 16 + 4 : 0;
    int left = x() + (w() - text_w - pic_w) / 2;
    if (picture_) {
        picture_->draw(left, y() + (h() - 16) / 2);
    }
    fl_color(ToFl(active_r() ? p.button_text : p.button_disabled_text));
    // Baseline that centres one line vertically: the box's midpoint pushed down by half the font
    // height, less the descent.
    int base = y() + (h() + fl_height()) / 2 - fl_descent();
    fl_draw(shown.c_str(), static_cast<int>(shown.size()), left + pic_w, base);
    if (underline != std::string::npos && underline < shown.size()) {
        // The underline starts after the width of the text before the marked letter and spans that
        // letter, one pixel below the baseline.
        int ux =
            left + pic_w + static_cast<int>(fl_width(shown.c_str(), static_cast<int>(underline)));
        int uw = static_cast<int>(fl_width(shown.c_str() + underline, 1));
        fl_line(ux, base + 1, ux + uw - 1, base + 1);
    }
}

MemoView::MemoView(int x, int y, int w, int h, layout::Font font, bool border)
    : Fl_Widget(x, y, w, h), font_(font), border_(border) {
    // clear_visible_focus keeps keyboard navigation from stopping on the memo.
    clear_visible_focus();
}

void MemoView::set_lines(std::vector<std::string> lines) {
    lines_ = std::move(lines);
}

void MemoView::set_colors(Fl_Color background, Fl_Color text) {
    background_ = background;
    text_ = text;
}

void MemoView::draw() {
    fl_rectf(x(), y(), w(), h(), background_);
    int inset = 0;
    // The border takes 2 pixels on each side; TextWidth subtracts those 4 pixels plus 2 for the
    // text indent, so drawing and row counting wrap at the same width. A 300-pixel memo with a
    // border wraps at 294.
    if (border_) {
        fl_rect(x(), y(), w(), h(), ToFl(layout::Rgb8{130, 135, 144}));
        inset = 2;
    }
    fl_push_clip(x() + inset, y() + inset, w() - 2 * inset, h() - 2 * inset);
    SetFont(font_);
    fl_color(text_);
    int row_y = y() + inset;
    int width = TextWidth(w(), border_);
    for (const std::string& line : lines_) {
        for (const std::string& row : WrapRows(line, width)) {
            // Rows starting below the memo's bottom are not drawn; the break ends only the current
            // line's rows.
            if (row_y > y() + h())
                break;
            // fl_draw with a length positions text by its baseline: the row's top plus the font
            // height, less the descent.
            fl_draw(row.c_str(), static_cast<int>(row.size()), x() + inset + 1,
                    row_y + fl_height() - fl_descent());
            row_y += fl_height();
        }
    }
    fl_pop_clip();
}

StatusPanel::StatusPanel(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}

void StatusPanel::set_text(const std::string& text) {
    text_ = text;
}

void StatusPanel::draw() {
    const layout::Palette& p = CurrentPalette();
    fl_rectf(x(), y(), w(), h(), ToFl(p.status));
    fl_color(ToFl(p.button_border));
    // A one-pixel line in the button-border colour runs along the panel's top edge.
    fl_xyline(x(), y(), x() + w() - 1);
    SetFont(layout::kWindowFont);
    fl_color(ToFl(p.status_text));
    fl_push_clip(x(), y(), w(), h());
    // The text gets 4 pixels of left padding, and the clip keeps long text inside the panel.
    DrawText(text_, x() + 4, y(), w() - 4, h(), FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    fl_pop_clip();
}

} // namespace vuz::fltk
