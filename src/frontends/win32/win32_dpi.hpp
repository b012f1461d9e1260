#pragma once
// Per-monitor resolution: the window's own resolution where the system tells it, else the
// screen's. Sizes are designed at 96 pixels per inch and scaled from there.
#include <windows.h>

namespace vuz::win32 {

// WM_DPICHANGED, which the headers declare only for programs that require Windows 7: Windows
// 8.1 and later send it, older ones never do, so handling it costs the program nothing there.
constexpr UINT kWmDpiChanged = 0x02E0;

int WindowDpi(HWND hwnd);
inline int Scale(int pixels_at_96, int dpi) {
    return MulDiv(pixels_at_96, dpi, 96);
}
// The outer rectangle of a window whose client area is `rect`, at `dpi`.
void AdjustRectForDpi(RECT& rect, DWORD style, DWORD ex_style, int dpi);

} // namespace vuz::win32
