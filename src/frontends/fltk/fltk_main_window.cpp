/*
 * The main updater window on Linux. build() creates one FLTK widget for each layout placement and
 * stores it in widgets_ by slot. The model's listener and focus_listener then call refresh and
 * refocus, so each change to a Control updates its widget. Button presses and focus changes,
 * together with the Enter, Escape and close events from MainWindowShell, go to WindowInput.
 * Teardown keeps a fixed order: it clears the listeners, detaches the shell, removes the button
 * callbacks, hides the window and only then asks FLTK to delete it later.
 */
#include "frontends/fltk/fltk_main_window.hpp"

#include "frontends/fltk/fltk_look.hpp"
#include "frontends/fltk/fltk_widgets.hpp"
#include "window/window_layout.hpp"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>

namespace vuz::fltk {
namespace {
#include "program_icon.inc"
} // namespace

// The top-level window: keys go to the model's input, never to FLTK's defaults (which
// would close the window on Esc).
class MainWindowShell : public Fl_Double_Window {
  public:
    MainWindowShell(int w, int h, const char* caption, WindowInput& input)
        : Fl_Double_Window(w, h, caption), input_(input) {
        // Closing from the frame becomes close_window and Escape becomes key_escape, so the model
        // decides whether the window really closes.
        callback([](Fl_Widget* w, void*) {
            auto* shell = static_cast<MainWindowShell*>(w);
            // Once detached, input_ may no longer exist, so events are dropped.
            if (shell->detached)
                return;
            if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) {
                shell->input_.key_escape();
                return;
            }
            shell->input_.close_window();
        });
    }
    // Set by ~MainWindow while the shell waits for FLTK to delete it.
    bool detached = false;

  protected:
    int handle(int event) override {
        // Only Enter and Escape are taken here; all other keys reach the widgets through FLTK's
        // handling.
        if (!detached && (event == FL_KEYBOARD || event == FL_SHORTCUT)) {
            int key = Fl::event_key();
            if (key == FL_Enter || key == FL_KP_Enter) {
                input_.key_enter();
                return 1;
            }
            if (key == FL_Escape) {
                input_.key_escape();
                return 1;
            }
        }
        return Fl_Double_Window::handle(event);
    }
    void draw() override {
        const layout::Palette& p = CurrentPalette();
        // Panel1 fills the client area with a raised bevel one pixel wide; under a look its
        // white does not show, the form's colour does.
        fl_rectf(0, 0, w(), h(), ToFl(p.form));
        // The bevel is light on the top and left edges and dark on the bottom and right, giving
        // the raised look.
        fl_color(ToFl(p.dark ? layout::Rgb8{90, 90, 90} : layout::Rgb8{255, 255, 255}));
        fl_xyline(0, 0, w() - 1);
        fl_yxline(0, 0, h() - 1);
        fl_color(ToFl(p.dark ? layout::Rgb8{20, 20, 20} : layout::Rgb8{160, 160, 160}));
        fl_xyline(0, h() - 1, w() - 1);
        fl_yxline(w() - 1, 0, h() - 1);
        draw_children();
    }

  private:
    WindowInput& input_;
};

MainWindow::MainWindow(UpdaterWindow& model, WindowInput& input) : model_(model), input_(input) {
    build();
    // Listeners are set after build() so that refresh always finds the widgets in place.
    model_.listener = [this](const Control& c) { refresh(c); };
    model_.focus_listener = [this](const Control* c) { refocus(c); };
    // Pulls the model's current state into each widget before the window is first shown.
    for (Control* c : model_.all())
        refresh(*c);
    // Centred on the screen, never left of or above its work area.
    int sx, sy, sw, sh;
    Fl::screen_work_area(sx, sy, sw, sh);
    // For example, a work area at x 0 that is 1920 wide and a shell 500 wide give a left of 710. A
    // window wider than the work area would come out left of sx, so it is clamped.
    int left = sx + (sw - shell_->w()) / 2;
    int top = sy + (sh - shell_->h()) / 2;
    shell_->position(left < sx ? sx : left, top < sy ? sy : top);
    shell_->show();
    // Focus is applied after show(); before that the widget is not visible_r, and refocus would
    // fall back to the shell.
    refocus(model_.focused());
}

MainWindow::~MainWindow() {
    // Cleared first so that model changes during teardown no longer reach this object.
    model_.listener = nullptr;
    model_.focus_listener = nullptr;
    shell_->detached = true;
    // Until FLTK deletes them, the buttons must not reach this object any more.
    for (int i = 0; i < shell_->children(); ++i)
        if (auto* b = dynamic_cast<PushButton*>(shell_->child(i))) {
            b->on_press = nullptr;
            b->on_focus = nullptr;
        }
    // Hidden now so the window disappears at once, even though deletion is deferred.
    shell_->hide();
    // The window may be inside one of its own handlers right now.
    Fl::delete_widget(shell_);
}

void MainWindow::build() {
    const layout::Palette& pal = CurrentPalette();
    // The caption passed here points into a temporary string. copy_label on the next line makes
    // the window keep its own copy.
    shell_ = new MainWindowShell(layout::kClientWidth, layout::kClientHeight,
                                 std::string(layout::kWindowCaption).c_str(), input_);
    shell_->copy_label(std::string(layout::kWindowCaption).c_str());
    shell_->xclass("VUZure_zidarivozi");
    for (const layout::Placement& p : layout::kWindowControls) {
        const auto& r = p.rect;
        Fl_Widget* w = nullptr;
        switch (p.kind) {
        case layout::Kind::Label:
            w = new TextLabel(r.left, r.top, r.width, r.height, p.font, false);
            break;
        case layout::Kind::WrappedLabel:
            w = new TextLabel(r.left, r.top, r.width, r.height, p.font, true);
            break;
        case layout::Kind::Icon: {
            auto* box = new Fl_Box(r.left, r.top, r.width, r.height);
            // Static because the box keeps only a pointer to the image, which must outlive every
            // box.
            static Fl_RGB_Image icon(kProgramIcon32, 32, 32, 4);
            box->image(icon);
            box->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
            w = box;
            break;
        }
        case layout::Kind::Gauge:
            w = new GaugeBar(r.left, r.top, r.width, r.height, ToFl(Color::Highlight));
            break;
        case layout::Kind::Button: {
            auto* b = new PushButton(r.left, r.top, r.width, r.height, p.font);
            // The Control pointer is captured once here; clicks report that model control, not the
            // widget.
            Control* c = layout::control_of(model_, p.slot);
            b->on_press = [this, c] { input_.press(*c); };
            b->on_focus = [this, c] { input_.focus(*c); };
            w = b;
            break;
        }
        case layout::Kind::Memo: {
            auto* m = new MemoView(r.left, r.top, r.width, r.height, p.font, true);
            m->set_colors(ToFl(pal.memo), ToFl(Color::Gray));
            w = m;
            break;
        }
        case layout::Kind::StatusBar:
            w = new StatusPanel(r.left, r.top, r.width, r.height);
            break;
        }
        // Indexed by slot so that refresh and refocus can find a control's widget with slot_of.
        widgets_[layout::index_of(p.slot)] = w;
    }
    shell_->end();
}

void MainWindow::refresh(const Control& c) {
    const auto slot = layout::slot_of(model_, c);
    // No slot means the control has no widget, so there is nothing to draw.
    if (!slot)
        return; // controls never shown: ProgressBar1, the buffers
    Fl_Widget* w = widgets_[layout::index_of(*slot)];
    const layout::Placement* p = &layout::placement_of(*slot);
    if (p->kind == layout::Kind::Label || p->kind == layout::Kind::WrappedLabel) {
        auto* l = static_cast<TextLabel*>(w);
        l->set(c.text(), ToFl(c.font_color()));
        if (p->kind == layout::Kind::Label)
            l->size(l->text_width(), p->rect.height);
    } else if (p->kind == layout::Kind::Gauge) {
        static_cast<GaugeBar*>(w)->set_progress(c.progress());
    } else if (p->kind == layout::Kind::Button) {
        auto* b = static_cast<PushButton*>(w);
        b->set_caption(c.text());
        if (c.enabled())
            b->activate();
        else
            b->deactivate();
    } else if (p->kind == layout::Kind::Memo) {
        static_cast<MemoView*>(w)->set_lines(c.lines().Lines());
    } else if (p->kind == layout::Kind::StatusBar) {
        static_cast<StatusPanel*>(w)->set_text(c.text());
    }
    if (c.visible())
        w->show();
    else
        w->hide();
    // Deactivating or hiding a widget can make FLTK move focus away. Reapplying focus to the
    // model's focused button restores it, or falls back to the shell.
    if (p->kind == layout::Kind::Button && model_.focused() == &c)
        refocus(&c);
    // Labels draw no background: the window repaints behind them.
    shell_->redraw();
}

void MainWindow::refocus(const Control* c) {
    if (c) {
        const auto slot = layout::slot_of(model_, *c);
        Fl_Widget* w = slot ? widgets_[layout::index_of(*slot)] : nullptr;
        // Focus goes to the widget only when it and all its parents are active and visible.
        // Otherwise the shell takes focus, so Enter and Escape still reach its handle().
        if (w && w->active_r() && w->visible_r()) {
            Fl::focus(w);
            shell_->redraw();
            return;
        }
    }
    Fl::focus(shell_);
    shell_->redraw();
}

} // namespace vuz::fltk
