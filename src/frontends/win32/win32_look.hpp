#pragma once
// Fonts, colours and the painting shared by the Win32 windows: the layout's faces at a
// resolution, the look in force (the program's dark look unless VUZURE_LOOK=plain), and the
// owner-drawn buttons, which look the same under both.
#include "window/control.hpp"
#include "frontends/win32/win32_handles.hpp"
#include "window/window_layout.hpp"

#include <windows.h>

namespace vuz::win32 {

const layout::Palette& CurrentPalette();

inline COLORREF ToRef(layout::Rgb8 c) {
    return RGB(c.r, c.g, c.b);
}
inline COLORREF ToRef(Color c) {
    return ToRef(layout::ColorOf(c));
}

// The font at `dpi` pixels per inch; its height is the character height in pixels at 96.
Font MakeFont(const layout::Font& f, int dpi);

// Paints an owner-drawn push button: face, border, focus frame, optional 16 x 16 picture
// (its own DIB section with alpha) and the caption, whose "&" marks an underlined letter.
void PaintButton(const DRAWITEMSTRUCT& item, HFONT font, HBITMAP picture);

// A 32-bit top-down DIB section with premultiplied alpha from RGBA rows, for AlphaBlend.
Bitmap MakePicture(const unsigned char* rgba, int size);

// Asks the system for a dark title bar where it has one (Windows 10 and later); elsewhere
// nothing changes.
void UseDarkTitleBar(HWND hwnd);

} // namespace vuz::win32
