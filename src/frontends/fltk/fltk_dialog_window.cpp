/*
 * The message dialog's window, drawn from a MessageDialog model that makes every decision.
 * DialogShell paints the top strip, the memo and the button row, and passes each click, focus
 * change, key, accelerator and close request to the model. After each one, after_action gives FLTK
 * focus to the button the model now reports as focused and repaints. RunDialog sizes the shell
 * from the model's outer size minus the frame, shows it modally and runs FLTK's event loop until
 * the model reports closed() or quit_pending asks it to stop.
 */
#include "frontends/fltk/fltk_dialog_window.hpp"

#include "frontends/fltk/fltk_look.hpp"
#include "frontends/fltk/fltk_widgets.hpp"
#include "window/button_pictures.hpp"
#include "window/window_layout.hpp"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>
#include <cctype>
#include <memory>
#include <vector>

namespace vuz::fltk {
namespace {

class DialogShell : public Fl_Double_Window {
  public:
    DialogShell(MessageDialog& model, int w, int h)
        : Fl_Double_Window(w, h), model_(model),
          memo_(new MemoView(0, 0, 1, 1, layout::kDialogMemoFont, false)) {
        copy_label(model.caption.c_str());
        const layout::Palette& p = CurrentPalette();
        // The program's look paints the memo in its own colours; without it the dialog's
        // colour (white, or orange for debug) shows.
        memo_->set_colors(p.dark ? ToFl(p.memo)
                                 : ToFl(layout::Rgb8{model.color.r, model.color.g, model.color.b}),
                          p.dark ? ToFl(p.memo_text) : ToFl(Color::Navy));
        memo_->set_lines(model.memo.Lines());
        for (size_t i = 0; i < model.buttons().size(); ++i) {
            const DialogButton& db = model.buttons()[i];
            // Buttons take their left edge from the model but start at y 0; place() moves them
            // down into the bottom row.
            auto* b = new PushButton(db.left, 0, layout::kDialogButtonWidth,
                                     layout::kDialogButtonHeight, layout::kDialogButtonFont);
            b->set_caption(db.caption);
            b->set_picture(button_picture(db.code));
            // The model decides what a press does; after_action then follows whatever focus change
            // that press caused.
            b->on_press = [this, i] { model_.press(i), after_action(); };
            b->on_focus = [this, i] {
                // Focus is reported only when it differs from what the model already holds, so
                // after_action's Fl::focus on the model's own button does not report it back.
                if (model_.focused() != static_cast<int>(i))
                    model_.focus(i);
            };
            buttons_.push_back(b);
        }
        end();
        resizable(this);
        // The layout gives minimum sizes of the outer window; removing the frame turns them into
        // minimums for the client area.
        size_range(layout::kDialogMinWidth - kFrameWidth, layout::kDialogMinHeight - kFrameHeight);
        // The window callback runs for Escape as a shortcut and for a close request from the
        // frame. Escape goes to key_escape; any other close counts as close_cancelled.
        callback([](Fl_Widget* w, void*) {
            auto* shell = static_cast<DialogShell*>(w);
            if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape)
                shell->model_.key_escape();
            else
                shell->model_.close_cancelled();
            shell->after_action();
        });
        // Needed once here because the buttons and memo were created at placeholder positions.
        place();
    }

    void after_action() {
        int f = model_.focused();
        // A focused() of -1, or any index outside the buttons, leaves FLTK's focus where it is.
        if (f >= 0 && f < static_cast<int>(buttons_.size()))
            Fl::focus(buttons_[f]);
        redraw();
    }

    void resize(int x, int y, int w, int h) override {
        Fl_Double_Window::resize(x, y, w, h);
        place();
    }

  protected:
    int handle(int event) override {
        if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
            int key = Fl::event_key();
            // Enter and Escape are handled here before FLTK's defaults, which would otherwise
            // close the window on Escape.
            if (key == FL_Enter || key == FL_KP_Enter) {
                model_.key_enter();
                after_action();
                return 1;
            }
            if (key == FL_Escape) {
                model_.key_escape();
                after_action();
                return 1;
            }
            bool alt = Fl::event_state(FL_ALT) != 0;
            bool on_button = false;
            for (auto* b : buttons_)
                on_button = on_button || Fl::focus() == b;
            const char* t = Fl::event_text();
            // Uses the typed text when it is exactly one character, otherwise the key code below
            // 128, otherwise 0. For example, Alt+s gives 's', which uppercases to 'S'.
            char letter =
                static_cast<char>(std::toupper(t && t[0] && !t[1] ? static_cast<unsigned char>(t[0])
                                               : key < 128        ? key
                                                                  : 0));
            // A bare S, N or C counts only while a button holds focus; with Alt it counts anywhere
            // in the window.
            if ((letter == 'S' || letter == 'N' || letter == 'C') && (alt || on_button)) {
                model_.accelerator(letter);
                after_action();
                return 1;
            }
        }
        return Fl_Double_Window::handle(event);
    }

    void draw() override {
        const layout::Palette& p = CurrentPalette();
        fl_rectf(0, 0, w(), h(), ToFl(p.form));
        // Panel1 and its bevel: a white strip (the dialog's colour without the look) with a
        // line along its top edge.
        fl_rectf(0, 0, w(), layout::kDialogTopStrip,
                 p.dark ? ToFl(p.form)
                        : ToFl(layout::Rgb8{model_.color.r, model_.color.g, model_.color.b}));
        fl_color(ToFl(p.button_border));
        fl_xyline(0, 0, w() - 1);
        if (!buttons_.empty()) {
            // The button row's bar is drawn only when the dialog has buttons, matching place(),
            // which then gives the memo that height too.
            int top = h() - layout::kDialogRowHeight;
            fl_rectf(0, top, w(), layout::kDialogRowHeight, ToFl(p.dialog_row));
            fl_color(ToFl(p.button_border));
            fl_rect(0, top, w(), layout::kDialogRowHeight);
        }
        draw_children();
    }

  private:
    void place() {
        int row_top = h() - (buttons_.empty() ? 0 : layout::kDialogRowHeight);
        for (auto* b : buttons_)
            b->position(b->x(), row_top + layout::kDialogButtonTop);
        int panel3_top = layout::kDialogTopStrip;
        int panel3_h = row_top - panel3_top;
        // The memo is its model height, cut off at the space between the strip and the row. For
        // example, h 200, a row of 40 and a strip of 20 leave 140, so a memo_height of 180 becomes
        // 140.
        int memo_h = model_.memo_height < panel3_h ? model_.memo_height : panel3_h;
        // A window shorter than the strip plus the row gives a negative height, which is clamped
        // to 0.
        memo_->resize(kDialogMemoLeft, panel3_top, kDialogMemoWidth, memo_h < 0 ? 0 : memo_h);
    }

    MessageDialog& model_;
    MemoView* memo_;
    std::vector<PushButton*> buttons_;
};

} // namespace

void RunDialog(MessageDialog& dialog, const std::function<bool()>& quit_pending) {
    auto shell = std::make_unique<DialogShell>(dialog, dialog.outer_width - kFrameWidth,
                                               dialog.outer_height - kFrameHeight);
    shell->position(dialog.left, dialog.top);
    shell->set_modal();
    shell->show();
    // Gives the initial focus to the button the model starts on.
    shell->after_action();
    while (!dialog.closed()) {
        if (quit_pending && quit_pending()) {
            dialog.close_cancelled();
            break;
        }
        // The 0.1 s timeout makes quit_pending get polled even when no events arrive.
        Fl::wait(0.1);
    }
    // The unique_ptr deletes the shell when the function returns.
    shell->hide();
}

} // namespace vuz::fltk
