/*
 * Resolution lookups with run-time fallbacks: newer user32 calls are found by name and used when
 * present, otherwise system-wide values are used.
 */
#include "frontends/win32/win32_dpi.hpp"

namespace vuz::win32 {
namespace {

// Looked up at run time: older systems lack these calls.
template <class F> F User32(const char* name) {
    return reinterpret_cast<F>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

} // namespace

int WindowDpi(HWND hwnd) {
    // The address is looked up once and cached. A zero answer falls back to the screen's
    // resolution, and to 96 when that gives none.
    static auto get_dpi = User32<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    if (get_dpi) {
        UINT dpi = get_dpi(hwnd);
        if (dpi)
            return static_cast<int>(dpi);
    }
    HDC dc = GetDC(nullptr);
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return dpi > 0 ? dpi : 96;
}

void AdjustRectForDpi(RECT& rect, DWORD style, DWORD ex_style, int dpi) {
    static auto adjust =
        User32<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
    // Falls back to the system-resolution frame when the call is missing or fails.
    if (adjust && adjust(&rect, style, FALSE, ex_style, static_cast<UINT>(dpi)))
        return;
    AdjustWindowRectEx(&rect, style, FALSE, ex_style);
}

} // namespace vuz::win32
