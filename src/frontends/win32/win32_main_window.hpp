#pragma once
// The updater window on Windows: a fixed dialog frame whose client area holds the layout's
// controls scaled to the monitor's resolution. Labels, the gauge and the icon are painted by
// the window itself (they have no window of their own, as in the window library); buttons,
// the memo and the status bar are system controls.
#include "frontends/frontend.hpp"
#include "frontends/win32/win32_handles.hpp"
#include "window/window_layout.hpp"

#include <map>
#include <string>
#include <windows.h>

namespace vuz::win32 {

class MainWindow {
  public:
    MainWindow(UpdaterWindow& model, WindowInput& input);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND hwnd() const { return hwnd_.get(); }

  private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    void CreateChildren();
    void ApplyDpi(int dpi);
    void Paint(HDC dc);
    void Refresh(const Control& c);
    void Refocus(const Control* c);
    RECT Scaled(const layout::Rect& r) const;
    Control* ButtonById(int id);

    UpdaterWindow& model_;
    WindowInput& input_;
    Window hwnd_;
    int dpi_ = layout::kDesignDpi;
    HWND buttons_[3] = {};
    HWND memo_ = nullptr;
    HWND status_ = nullptr;
    Font window_font_, title_font_, warning_font_, tahoma_font_;
    Brush memo_brush_;
    Icon icon_;
    bool detached_ = false;
};

} // namespace vuz::win32
