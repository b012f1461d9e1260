#pragma once
// The updater window on Linux: FLTK widgets placed from the layout table, redrawn from the
// model on every change it reports, reporting clicks, focus and keys to the window's input.
#include "frontends/frontend.hpp"
#include "window/window_layout.hpp"

#include <array>
#include <memory>
#include <string>

class Fl_Widget;
class Fl_Box;

namespace vuz::fltk {

class MainWindowShell;

class MainWindow {
  public:
    MainWindow(UpdaterWindow& model, WindowInput& input);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

  private:
    void build();
    void refresh(const Control& c);
    void refocus(const Control* c);

    UpdaterWindow& model_;
    WindowInput& input_;
    MainWindowShell* shell_ = nullptr; // owned by FLTK, deleted through Fl::delete_widget
    std::array<Fl_Widget*, layout::kSlotCount> widgets_{}; // by layout::Slot
};

} // namespace vuz::fltk
