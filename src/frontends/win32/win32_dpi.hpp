#pragma once
// Per-monitor resolution: the window's own resolution where the system tells it, else the
// screen's. Sizes are designed at 96 pixels per inch and scaled from there.
#include <windows.h>

namespace vuz::win32 {

int WindowDpi(HWND hwnd);
inline int Scale(int pixels_at_96, int dpi) {
    return MulDiv(pixels_at_96, dpi, 96);
}
// The outer rectangle of a window whose client area is `rect`, at `dpi`.
void AdjustRectForDpi(RECT& rect, DWORD style, DWORD ex_style, int dpi);

} // namespace vuz::win32
