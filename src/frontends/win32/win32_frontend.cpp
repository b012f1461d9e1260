/*
 * Maps the Frontend calls onto Win32. It keeps at most one MainWindow and pumps messages through
 * that window's dialog manager. When the main window exists, message boxes and the modal dialog
 * are owned by it. Measurements come from the dialog's own code.
 */
#include "frontends/win32/win32_frontend.hpp"

#include "frontends/frontend_factory.hpp"
#include "frontends/win32/win32_dialog.hpp"
#include "frontends/win32/win32_handles.hpp"
#include "frontends/win32/win32_main_window.hpp"

#include <commctrl.h>
#include <windows.h>

namespace vuz::win32 {

Win32Frontend::Win32Frontend() {
    // The bar classes provide the status bar that the main window creates.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
}

Win32Frontend::~Win32Frontend() = default;

namespace {

// The dialog manager gives the window its keyboard: Tab between buttons, Enter and Esc as
// IDOK and IDCANCEL.
void Dispatch(HWND main, MSG& msg) {
    if (main && IsDialogMessageW(main, &msg))
        return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

} // namespace

void Win32Frontend::show_main_window(UpdaterWindow& window, WindowInput& input) {
    main_ = std::make_unique<MainWindow>(window, input);
}

void Win32Frontend::close_main_window() {
    main_.reset();
}

void Win32Frontend::process_pending() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            continue; // the application keeps its own quit request
        Dispatch(main_ ? main_->hwnd() : nullptr, msg);
    }
}

void Win32Frontend::wait_message() {
    MSG msg;
    // GetMessageW blocks until a message arrives; WM_QUIT (result 0) and errors (-1) are not
    // dispatched. Whatever else is queued is then drained.
    if (GetMessageW(&msg, nullptr, 0, 0) > 0)
        Dispatch(main_ ? main_->hwnd() : nullptr, msg);
    process_pending();
}

void Win32Frontend::show_box(const StandardBox& box) {
    // Kinds other than Error and Attention get a plain box with no icon.
    UINT flags = MB_OK;
    if (box.kind == BoxKind::Error)
        flags |= MB_ICONERROR;
    if (box.kind == BoxKind::Attention)
        flags |= MB_ICONEXCLAMATION;
    MessageBoxW(main_ ? main_->hwnd() : nullptr, Widen(box.text).c_str(),
                Widen(box.caption).c_str(), flags);
}

void Win32Frontend::run_dialog(MessageDialog& dialog, const std::function<bool()>& quit_pending) {
    RunDialog(dialog, main_ ? main_->hwnd() : nullptr, quit_pending);
}

int Win32Frontend::wrapped_rows(const MemoLines& lines, int width) {
    return DialogMemoRows(lines, width);
}

ScreenMetrics Win32Frontend::screen_metrics() {
    SIZE frame = ResizableFrame();
    // Reports the whole screen, not the work area, together with the frame that a resizable window
    // adds.
    return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), frame.cx, frame.cy};
}

} // namespace vuz::win32

namespace vuz {

std::unique_ptr<Frontend> make_win32_frontend() {
    return std::make_unique<win32::Win32Frontend>();
}

} // namespace vuz
