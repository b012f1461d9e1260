/*
 * Keeps a popup window with no size that stands for the application on the taskbar. ShowFor stores
 * the main window's handle as a window property and shows the popup; Hide removes the property and
 * hides it. Its procedure passes activation on to the window the user works in and forwards a
 * close request to the stored main window.
 */
#include "frontends/win32/win32_application_window.hpp"

namespace vuz::win32 {
namespace {

constexpr wchar_t kClassName[] = L"TApplication";
constexpr wchar_t kMainProperty[] = L"VuzureMainWindow";

// The class is registered once per process with DefWindowProcW; each window switches to Proc after
// it is created.
void RegisterClassOnce() {
    static bool done = false;
    if (done)
        return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    // The taskbar shows the icon loaded from the module's "MAINICON" resource.
    wc.hIcon = LoadIconW(wc.hInstance, L"MAINICON");
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);
    done = true;
}

} // namespace

ApplicationWindow::ApplicationWindow(const std::string& title) {
    RegisterClassOnce();
    // A captioned popup without size: the taskbar takes its text and icon, the screen shows
    // nothing of it.
    hwnd_.reset(
        CreateWindowExW(0, kClassName, Widen(title).c_str(),
                        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS, 0, 0,
                        0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    // Because the procedure is swapped after CreateWindowExW, messages sent during creation go to
    // DefWindowProcW, not to Proc.
    SetWindowLongPtrW(hwnd_.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc));
}

void ApplicationWindow::ShowFor(HWND main) {
    SetPropW(hwnd_.get(), kMainProperty, main);
    // A zero size at the screen centre keeps the window invisible while SWP_SHOWWINDOW gives it a
    // taskbar entry; SWP_NOACTIVATE leaves the activation where it is.
    const int x = GetSystemMetrics(SM_CXSCREEN) / 2, y = GetSystemMetrics(SM_CYSCREEN) / 2;
    SetWindowPos(hwnd_.get(), nullptr, x, y, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void ApplicationWindow::Hide() {
    RemovePropW(hwnd_.get(), kMainProperty);
    ShowWindow(hwnd_.get(), SW_HIDE);
}

LRESULT CALLBACK ApplicationWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_ACTIVATE:
        // Activated from the taskbar: the window the user works in takes the activation.
        if (LOWORD(wp) != WA_INACTIVE) {
            // GetLastActivePopup returns this window itself when no owned popup was active, hence
            // the inequality test; a disabled popup is not activated.
            HWND popup = GetLastActivePopup(hwnd);
            if (popup && popup != hwnd && IsWindowEnabled(popup)) {
                SetActiveWindow(popup);
                return 0;
            }
        }
        break;
    case WM_CLOSE:
        // The close is posted to the main window instead of handled here; with no main window
        // stored it is dropped, and returning 0 keeps DefWindowProcW from destroying this window.
        if (HWND main = static_cast<HWND>(GetPropW(hwnd, kMainProperty)))
            PostMessageW(main, WM_CLOSE, 0, 0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace vuz::win32
