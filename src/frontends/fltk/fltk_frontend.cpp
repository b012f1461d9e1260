#include "frontends/fltk/fltk_frontend.hpp"

#include "core/error.hpp"
#include "frontends/fltk/fltk_dialog_window.hpp"
#include "frontends/fltk/fltk_look.hpp"
#include "frontends/fltk/fltk_main_window.hpp"
#include "frontends/fltk/fltk_standard_box.hpp"
#include "frontends/fltk/fltk_widgets.hpp"
#include "frontends/frontend_factory.hpp"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <cstdlib>

namespace vuz::fltk {

FltkFrontend::FltkFrontend() {
    Fl::visual(FL_DOUBLE | FL_RGB);
    // Keyboard focus is drawn by our buttons; FLTK's own dotted frame would double it.
    Fl::visible_focus(1);
}

FltkFrontend::~FltkFrontend() = default;

void FltkFrontend::show_main_window(UpdaterWindow& window, WindowInput& input) {
    main_ = std::make_unique<MainWindow>(window, input);
}

void FltkFrontend::close_main_window() {
    main_.reset();
}

void FltkFrontend::process_pending() {
    Fl::check();
    // Fl::check draws before it reads the events; what those events uncovered or changed is
    // drawn now, not at the next turn, which a database statement may hold off for long.
    Fl::flush();
}

void FltkFrontend::wait_message() {
    Fl::wait();
}

void FltkFrontend::show_box(const StandardBox& box) {
    ShowStandardBox(box);
}

void FltkFrontend::run_dialog(MessageDialog& dialog, const std::function<bool()>& quit_pending) {
    RunDialog(dialog, quit_pending);
}

int FltkFrontend::wrapped_rows(const MemoLines& lines, int width) {
    fl_open_display();
    SetFont(layout::kDialogMemoFont);
    int rows = 0;
    for (const std::string& line : lines.Lines())
        rows += static_cast<int>(WrapRows(line, MemoView::TextWidth(width, false)).size());
    return rows;
}

ScreenMetrics FltkFrontend::screen_metrics() {
    fl_open_display();
    return {Fl::w(), Fl::h(), kFrameWidth, kFrameHeight};
}

} // namespace vuz::fltk

namespace vuz {

std::unique_ptr<Frontend> make_fltk_frontend() {
    const char* name = std::getenv("DISPLAY");
    Display* display = name && *name ? XOpenDisplay(name) : nullptr;
    if (!display)
        throw Error("Não foi possível abrir a tela do X (DISPLAY).");
    // FLTK ends the program when it cannot open its display; it takes ours instead.
    fl_open_display(display);
    return std::make_unique<fltk::FltkFrontend>();
}

} // namespace vuz
