#pragma once
// The application's own window, as the window library keeps one: never seen itself, it
// carries the application title on the taskbar and owns the program's other windows, so
// that the updater window shows its caption only in its title bar and the message dialog
// and the boxes get no taskbar button of their own.
#include "frontends/win32/win32_handles.hpp"

#include <string>
#include <windows.h>

namespace vuz::win32 {

class ApplicationWindow {
  public:
    explicit ApplicationWindow(const std::string& title);
    ApplicationWindow(const ApplicationWindow&) = delete;
    ApplicationWindow& operator=(const ApplicationWindow&) = delete;

    HWND hwnd() const { return hwnd_.get(); }
    // The taskbar button lives while the main window is on the screen; closing it from the
    // taskbar closes the main window.
    void ShowFor(HWND main);
    void Hide();

  private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);

    Window hwnd_;
};

} // namespace vuz::win32
