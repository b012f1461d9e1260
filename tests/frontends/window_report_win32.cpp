/*
 * Enumerates the calling thread's top-level windows with EnumThreadWindows; Collect adds a line
 * per matching window to the vector passed through LPARAM, in the order enumerated.
 */
#include "window_report.hpp"

#include <windows.h>

namespace {

std::string Text(HWND h) {
    wchar_t w[512] = {};
    const int n = GetWindowTextW(h, w, 512);
    // Each UTF-16 unit becomes at most three UTF-8 bytes, so n * 3 + 1 bytes suffice; the title is
    // cut at 511 wide characters.
    std::string out(static_cast<size_t>(n) * 3 + 1, '\0');
    const int m = WideCharToMultiByte(CP_UTF8, 0, w, n, out.data(), static_cast<int>(out.size()),
                                      nullptr, nullptr);
    out.resize(static_cast<size_t>(m > 0 ? m : 0));
    return out;
}

BOOL CALLBACK Collect(HWND h, LPARAM lp) {
    auto& lines = *reinterpret_cast<std::vector<std::string>*>(lp);
    if (!IsWindowVisible(h))
        return TRUE;
    const LONG_PTR ex = GetWindowLongPtrW(h, GWL_EXSTYLE);
    const HWND owner = GetWindow(h, GW_OWNER);
    // The shell's rule for a taskbar button.
    const bool button = (ex & WS_EX_APPWINDOW) || (!owner && !(ex & WS_EX_TOOLWINDOW));
    if (button)
        lines.push_back("taskbar " + Text(h));
    // A visible window can give both lines: owned and, with WS_EX_APPWINDOW, a taskbar button.
    if (owner)
        lines.push_back("owned " + Text(h));
    return TRUE;
}

} // namespace

std::vector<std::string> TopLevelWindowReport() {
    std::vector<std::string> lines;
    EnumThreadWindows(GetCurrentThreadId(), &Collect, reinterpret_cast<LPARAM>(&lines));
    return lines;
}
