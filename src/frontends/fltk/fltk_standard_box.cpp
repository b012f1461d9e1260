/*
 * A modal standard message box. ShowStandardBox splits the text into lines and wraps each one,
 * then sizes the window from the widest row and the row count. It leaves room on the left for a
 * drawn icon unless the kind is Message. BoxShell paints a red circle with a cross for Error or a
 * yellow triangle with a bar for Attention, then draws the rows and hosts a single OK button. OK,
 * Enter, Escape or closing the frame sets done, and ShowStandardBox waits for that flag, then
 * hides the box.
 */
#include "frontends/fltk/fltk_standard_box.hpp"

#include "frontends/fltk/fltk_look.hpp"
#include "frontends/fltk/fltk_widgets.hpp"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>
#include <algorithm>
#include <vector>

namespace vuz::fltk {
namespace {

constexpr int kMargin = 12;
constexpr int kIcon = 32;
// Lines wider than this many pixels wrap onto further rows.
constexpr int kMaxTextWidth = 420;
constexpr layout::Font kBoxFont{layout::Face::Tahoma, 12, false};

class BoxShell : public Fl_Double_Window {
  public:
    BoxShell(const StandardBox& box, int w, int h, std::vector<std::string> rows)
        : Fl_Double_Window(w, h), box_(box), rows_(std::move(rows)) {
        copy_label(box.caption.c_str());
        // A 75 × 23 OK button, centred and one margin above the bottom edge.
        ok_ = new PushButton((w - 75) / 2, h - kMargin - 23, 75, 23, kBoxFont);
        ok_->set_caption("OK");
        ok_->on_press = [this] { done = true; };
        end();
        set_modal();
        // Closing from the frame ends the box just as OK does.
        callback([](Fl_Widget* w, void*) { static_cast<BoxShell*>(w)->done = true; });
    }
    bool done = false;
    PushButton* ok_;

  protected:
    int handle(int event) override {
        // Enter and Escape both dismiss the box; there is no other choice to make.
        if ((event == FL_KEYBOARD || event == FL_SHORTCUT) &&
            (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter ||
             Fl::event_key() == FL_Escape)) {
            done = true;
            return 1;
        }
        return Fl_Double_Window::handle(event);
    }
    void draw() override {
        const layout::Palette& p = CurrentPalette();
        fl_rectf(0, 0, w(), h(), ToFl(p.form));
        int text_left = kMargin;
        if (box_.kind == BoxKind::Error) {
            fl_color(fl_rgb_color(200, 30, 30));
            fl_pie(kMargin, kMargin, kIcon, kIcon, 0, 360);
            fl_color(FL_WHITE);
            fl_line_style(FL_SOLID, 3);
            fl_line(kMargin + 10, kMargin + 10, kMargin + 22, kMargin + 22);
            fl_line(kMargin + 22, kMargin + 10, kMargin + 10, kMargin + 22);
            fl_line_style(0);
        } else if (box_.kind == BoxKind::Attention) {
            fl_color(fl_rgb_color(250, 200, 20));
            fl_polygon(kMargin + kIcon / 2, kMargin, kMargin, kMargin + kIcon, kMargin + kIcon,
                       kMargin + kIcon);
            fl_color(FL_BLACK);
            fl_rectf(kMargin + kIcon / 2 - 1, kMargin + 10, 3, 12);
            fl_rectf(kMargin + kIcon / 2 - 1, kMargin + 25, 3, 3);
        }
        // The text moves right by the icon and a margin for every kind except Message, matching
        // the width reserved in ShowStandardBox.
        if (box_.kind != BoxKind::Message)
            text_left += kIcon + kMargin;
        SetFont(kBoxFont);
        fl_color(ToFl(p.button_text));
        int y = kMargin;
        for (const auto& r : rows_) {
            // Each row is drawn at its baseline, one font height below the previous row.
            fl_draw(r.c_str(), static_cast<int>(r.size()), text_left,
                    y + fl_height() - fl_descent());
            y += fl_height();
        }
        draw_children();
    }

  private:
    const StandardBox& box_;
    std::vector<std::string> rows_;
};

} // namespace

void ShowStandardBox(const StandardBox& box) {
    fl_open_display();
    SetFont(kBoxFont);
    std::vector<std::string> rows;
    int widest = 0;
    size_t start = 0;
    // Lines break at CR LF or LF; long lines wrap.
    while (start <= box.text.size()) {
        size_t nl = box.text.find('\n', start);
        std::string line = box.text.substr(start, nl == std::string::npos ? nl : nl - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        for (auto& r : WrapRows(line, kMaxTextWidth)) {
            // One extra pixel allows for fractional text widths.
            widest = std::max(widest, static_cast<int>(fl_width(r.c_str()) + 1));
            rows.push_back(std::move(r));
        }
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    int icon_w = box.kind == BoxKind::Message ? 0 : kIcon + kMargin;
    int text_h = static_cast<int>(rows.size()) * fl_height();
    // At least 160 pixels wide, however short the text.
    int w = std::max(160, kMargin * 2 + icon_w + widest);
    // The height is three margins (above the text, between the text and the button, and below the
    // button), plus the taller of the text and the icon, plus the button. For example, two rows of
    // 15 pixels and an icon give 36 + 32 + 23 = 91.
    int h = kMargin * 3 + std::max(text_h, icon_w ? kIcon : 0) + 23;
    BoxShell shell(box, w, h, std::move(rows));
    shell.position((Fl::w() - w) / 2, (Fl::h() - h) / 2);
    shell.show();
    Fl::focus(shell.ok_);
    // shown() also ends the wait if the window disappears without done being set.
    while (!shell.done && shell.shown())
        Fl::wait(0.1);
    shell.hide();
}

} // namespace vuz::fltk
