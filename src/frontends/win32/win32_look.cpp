/*
 * Supplies the look shared by the Win32 windows: the palette chosen once from VUZURE_LOOK, fonts
 * scaled to a resolution, and premultiplied-alpha pictures. PaintButton draws every owner-drawn
 * button from the palette and the item state the system passes in. UseDarkTitleBar turns on the
 * dark title bar through a call looked up at run time.
 */
#include "frontends/win32/win32_look.hpp"

#include <cstdlib>
#include <cstring>
#include <string>

namespace vuz::win32 {

const layout::Palette& CurrentPalette() {
    const char* look = std::getenv("VUZURE_LOOK");
    // The static is set on the first call, so the look is fixed by the environment as it stands
    // then; any value other than "plain" gives the dark palette.
    static const bool plain = look && std::strcmp(look, "plain") == 0;
    return plain ? layout::kPlainPalette : layout::kDarkPalette;
}

Font MakeFont(const layout::Font& f, int dpi) {
    std::wstring face = Widen(layout::FaceName(f.face));
    // A negative height asks for the character height rather than the cell height. It scales in
    // proportion: 12 pixels at twice the design resolution gives -24.
    return Font(CreateFontW(-MulDiv(f.pixels, dpi, layout::kDesignDpi), 0, 0, 0,
                            f.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            DEFAULT_PITCH | FF_SWISS, face.c_str()));
}

// `rgba` must hold size x size pixels, 4 bytes each, in rows. Each pixel is reordered to BGRA and
// premultiplied; for example, (200, 100, 50, 128) becomes (25, 50, 100, 128).
Bitmap MakePicture(const unsigned char* rgba, int size) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = size;
    bi.bmiHeader.biHeight = -size;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Bitmap bmp(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    // On failure a null Bitmap is returned and no pixels are written.
    if (!bmp)
        return bmp;
    auto* out = static_cast<unsigned char*>(bits);
    for (int i = 0; i < size * size; ++i) {
        unsigned a = rgba[i * 4 + 3];
        out[i * 4 + 0] = static_cast<unsigned char>(rgba[i * 4 + 2] * a / 255);
        out[i * 4 + 1] = static_cast<unsigned char>(rgba[i * 4 + 1] * a / 255);
        out[i * 4 + 2] = static_cast<unsigned char>(rgba[i * 4 + 0] * a / 255);
        out[i * 4 + 3] = static_cast<unsigned char>(a);
    }
    return bmp;
}

void PaintButton(const DRAWITEMSTRUCT& item, HFONT font, HBITMAP picture) {
    const layout::Palette& p = CurrentPalette();
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    bool pressed = (item.itemState & ODS_SELECTED) != 0;
    bool disabled = (item.itemState & ODS_DISABLED) != 0;
    bool focused = (item.itemState & ODS_FOCUS) != 0;

    // A pressed button takes the focus colour on its whole face; a focused one shows it only on
    // the border.
    Brush face(CreateSolidBrush(ToRef(pressed ? p.focus : p.button)));
    FillRect(dc, &r, face.get());
    Brush border(CreateSolidBrush(ToRef(focused ? p.focus : p.button_border)));
    FrameRect(dc, &r, border.get());
    if (focused) {
        RECT f = r;
        InflateRect(&f, -3, -3);
        SetTextColor(dc, ToRef(p.button_text));
        SetBkColor(dc, ToRef(p.button));
        DrawFocusRect(dc, &f);
    }

    wchar_t text[64] = {};
    GetWindowTextW(item.hwndItem, text, 64);
    HGDIOBJ old = SelectObject(dc, font);
    RECT measure{0, 0, 0, 0};
    DrawTextW(dc, text, -1, &measure, DT_CALCRECT | DT_SINGLELINE);
    int pic = picture ? 16 + 4 : 0;
    // Centres text and picture together. For example, a 75-wide button with 40 pixels of text and
    // a picture (16 + 4) starts at (75 - 40 - 20) / 2 = 7, and the text starts at 27.
    int left = r.left + (r.right - r.left - (measure.right - measure.left) - pic) / 2;
    if (picture) {
        MemoryDc mem;
        HGDIOBJ old_bmp = SelectObject(mem.get(), picture);
        // A disabled button's picture is blended at constant alpha 110 instead of full strength.
        BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(disabled ? 110 : 255), AC_SRC_ALPHA};
        AlphaBlend(dc, left, r.top + (r.bottom - r.top - 16) / 2, 16, 16, mem.get(), 0, 0, 16, 16,
                   blend);
        SelectObject(mem.get(), old_bmp);
    }
    RECT t{left + pic, r.top, r.right, r.bottom};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ToRef(disabled ? p.button_disabled_text : p.button_text));
    DrawTextW(dc, text, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    SelectObject(dc, old);
}

void UseDarkTitleBar(HWND hwnd) {
    using SetAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    // Loaded once and kept for the program's life: the windows come and go, the call stays.
    static SetAttribute set = [] {
        // The library is never freed, so the cached address stays valid for the program's life.
        HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
        return dwm ? reinterpret_cast<SetAttribute>(
                         reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")))
                   : nullptr;
    }();
    constexpr DWORD kUseImmersiveDarkMode = 20;
    BOOL on = TRUE;
    if (set)
        set(hwnd, kUseImmersiveDarkMode, &on, sizeof on);
}

} // namespace vuz::win32
