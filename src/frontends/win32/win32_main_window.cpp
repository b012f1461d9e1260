/*
 * Shows the updater window from its UpdaterWindow model. Three owner-drawn buttons, a read-only
 * edit for Memo1 and a status bar are real controls; the labels, the icon and the gauge are
 * painted by the window itself. The model's listener and focus_listener call Refresh and Refocus
 * whenever a control changes, and button, key and close events go out through WindowInput. Every
 * size comes from the layout, scaled from 96 pixels per inch to the window's current resolution,
 * and ApplyDpi reapplies it whenever the monitor's resolution changes.
 */
#include "frontends/win32/win32_main_window.hpp"

#include "frontends/win32/win32_dpi.hpp"
#include "frontends/win32/win32_look.hpp"
#include "window/window_layout.hpp"

#include <commctrl.h>

namespace vuz::win32 {
namespace {

constexpr wchar_t kClassName[] = L"TfrmproutupdateWindow";
// Control ids away from IDOK and IDCANCEL, which the dialog manager sends for Enter and Esc.
constexpr int kFirstButtonId = 101;

// The buttons in the order of their ids, which is the window's tab order.
constexpr layout::Slot kButtonSlots[3] = {layout::Slot::BitBtn1, layout::Slot::BitBtn2,
                                          layout::Slot::bfechar};

void RegisterClassOnce() {
    static bool done = false;
    if (done)
        return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // The class procedure is the default one; each window is switched to Proc after creation, so
    // messages during CreateWindowExW never reach Handle.
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(wc.hInstance, L"MAINICON");
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);
    done = true;
}

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

} // namespace

MainWindow::MainWindow(UpdaterWindow& model, WindowInput& input, HWND owner)
    : model_(model), input_(input) {
    RegisterClassOnce();
    std::wstring caption = Widen(layout::kWindowCaption);
    // The design client size is only a first outer size; ApplyDpi resizes the window to the right
    // client area at its resolution.
    hwnd_.reset(CreateWindowExW(kExStyle, kClassName, caption.c_str(), kStyle, CW_USEDEFAULT,
                                CW_USEDEFAULT, layout::kClientWidth, layout::kClientHeight, owner,
                                nullptr, GetModuleHandleW(nullptr), nullptr));
    // The pointer is stored before the procedure is swapped, so Proc finds its object from the
    // first message on.
    SetWindowLongPtrW(hwnd_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(hwnd_.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc));
    if (CurrentPalette().dark)
        UseDarkTitleBar(hwnd_.get());
    // Children must exist before ApplyDpi moves them and before the listeners start calling
    // Refresh.
    CreateChildren();
    ApplyDpi(WindowDpi(hwnd_.get()));
    model_.listener = [this](const Control& c) { Refresh(c); };
    model_.focus_listener = [this](const Control* c) { Refocus(c); };
    // Every control is pushed into the windows once, because the listeners report only later
    // changes.
    for (Control* c : model_.all())
        Refresh(*c);

    // Centred in its monitor's work area, never left of or above it.
    RECT outer;
    GetWindowRect(hwnd_.get(), &outer);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromWindow(hwnd_.get(), MONITOR_DEFAULTTOPRIMARY), &mi);
    const RECT& work = mi.rcWork;
    int w = outer.right - outer.left, h = outer.bottom - outer.top;
    // For example, a 500-wide window in a work area from 0 to 1920 starts at 710. A window wider
    // than the work area would get a negative offset and is pinned to its left edge instead.
    int left = work.left + (work.right - work.left - w) / 2;
    int top = work.top + (work.bottom - work.top - h) / 2;
    SetWindowPos(hwnd_.get(), nullptr, left < work.left ? work.left : left,
                 top < work.top ? work.top : top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(hwnd_.get(), SW_SHOW);
    UpdateWindow(hwnd_.get());
    // The initial focus follows the model once the window is visible.
    Refocus(model_.focused());
}

MainWindow::~MainWindow() {
    // Both the flag and the cleared listeners stop the model from calling into an object that is
    // being destroyed.
    detached_ = true;
    model_.listener = nullptr;
    model_.focus_listener = nullptr;
    // The window may be inside one of its own handlers: from now on it reports nothing.
    SetWindowLongPtrW(hwnd_.get(), GWLP_USERDATA, 0);
    hwnd_.reset();
}

RECT MainWindow::Scaled(const layout::Rect& r) const {
    // For example, a rectangle at left 8 and width 75 at 144 pixels per inch spans 12 to 125,
    // because MulDiv rounds 124.5 up.
    return {Scale(r.left, dpi_), Scale(r.top, dpi_), Scale(r.left + r.width, dpi_),
            Scale(r.top + r.height, dpi_)};
}

void MainWindow::CreateChildren() {
    HINSTANCE inst = GetModuleHandleW(nullptr);
    // The buttons start at 10 x 10; ApplyDpi gives them their real places.
    for (int i = 0; i < 3; ++i) {
        const Control* c = model_.tab_order()[static_cast<size_t>(i)];
        std::wstring text = Widen(c->text());
        buttons_[i] = CreateWindowExW(
            0, WC_BUTTONW, text.c_str(),
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW | BS_NOTIFY, 0, 0, 10, 10,
            hwnd_.get(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstButtonId + i)), inst,
            nullptr);
    }
    // Memo1: word-wrapping (no horizontal auto-scroll), no scroll bars, never takes input.
    memo_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"",
                            WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY | WS_DISABLED, 0, 0,
                            10, 10, hwnd_.get(), nullptr, inst, nullptr);
    status_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                              hwnd_.get(), nullptr, inst, nullptr);
    // One panel, reaching to the right end whatever the width setting says.
    int parts[1] = {-1};
    SendMessageW(status_, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(parts));
    // The memo brush is made once from the palette and returned for every WM_CTLCOLOR message of
    // the memo.
    memo_brush_.reset(CreateSolidBrush(ToRef(CurrentPalette().memo)));
}

void MainWindow::ApplyDpi(int dpi) {
    dpi_ = dpi;
    // New fonts replace the old ones; each control gets the new handle through WM_SETFONT further
    // down.
    window_font_ = MakeFont(layout::kWindowFont, dpi);
    title_font_ = MakeFont(layout::kTitleFont, dpi);
    warning_font_ = MakeFont(layout::kWarningFont, dpi);
    tahoma_font_ = MakeFont(layout::kTahoma, dpi);
    int icon = Scale(32, dpi);
    icon_.reset(static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, icon, icon, 0)));

    RECT client{0, 0, Scale(layout::kClientWidth, dpi), Scale(layout::kClientHeight, dpi)};
    // The outer size is computed for the client area at this resolution, so the frame also matches
    // the window's monitor.
    AdjustRectForDpi(client, kStyle, kExStyle, dpi);
    SetWindowPos(hwnd_.get(), nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                 SWP_NOMOVE | SWP_NOZORDER);

    for (int i = 0; i < 3; ++i) {
        RECT r = Scaled(layout::placement_of(kButtonSlots[i]).rect);
        MoveWindow(buttons_[i], r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        SendMessageW(buttons_[i], WM_SETFONT, reinterpret_cast<WPARAM>(tahoma_font_.get()), TRUE);
    }
    RECT m = Scaled(layout::placement_of(layout::Slot::Memo1).rect);
    MoveWindow(memo_, m.left, m.top, m.right - m.left, m.bottom - m.top, TRUE);
    SendMessageW(memo_, WM_SETFONT, reinterpret_cast<WPARAM>(tahoma_font_.get()), TRUE);
    RECT s = Scaled(layout::placement_of(layout::Slot::StatusBar1).rect);
    // The status bar places itself along the bottom; its height follows its font.
    SendMessageW(status_, WM_SETFONT, reinterpret_cast<WPARAM>(window_font_.get()), TRUE);
    // The status bar's height comes from the layout; WM_SIZE makes it place itself along the
    // bottom again.
    SendMessageW(status_, SB_SETMINHEIGHT, static_cast<WPARAM>(s.bottom - s.top), 0);
    SendMessageW(status_, WM_SIZE, 0, 0);
    InvalidateRect(hwnd_.get(), nullptr, TRUE);
}

Control* MainWindow::ButtonById(int id) {
    // Ids outside 101 to 103 give null, including id 0 of the memo and the status bar, which have
    // no id. For example, 102 gives index 1.
    int i = id - kFirstButtonId;
    return i >= 0 && i < 3 ? model_.tab_order()[static_cast<size_t>(i)] : nullptr;
}

void MainWindow::Refresh(const Control& c) {
    // Buttons are matched by their layout slot; the memo and the status bar are matched by the
    // control's address.
    const auto slot = layout::slot_of(model_, c);
    for (int i = 0; i < 3; ++i)
        if (slot == kButtonSlots[i]) {
            SetWindowTextW(buttons_[i], Widen(c.text()).c_str());
            EnableWindow(buttons_[i], c.enabled());
            ShowWindow(buttons_[i], c.visible() ? SW_SHOW : SW_HIDE);
            // If the changed button is the model's focused control, focus is reapplied, since it
            // may have just become enabled.
            if (model_.focused() == &c)
                Refocus(&c);
            InvalidateRect(buttons_[i], nullptr, TRUE);
            return;
        }
    if (&c == &model_.Memo1) {
        std::string text = c.lines().Text();
        if (text.size() >= 2)
            text.resize(text.size() - 2); // no empty row after the last line
        SetWindowTextW(memo_, Widen(text).c_str());
        ShowWindow(memo_, c.visible() ? SW_SHOW : SW_HIDE);
        return;
    }
    if (&c == &model_.StatusBar1) {
        const bool dark = CurrentPalette().dark;
        // Under the dark look the panel is owner-drawn; its text is read from the model.
        SendMessageW(status_, SB_SETTEXTW, dark ? SBT_OWNERDRAW : 0,
                     dark ? 0 : reinterpret_cast<LPARAM>(Widen(c.text()).c_str()));
        InvalidateRect(status_, nullptr, TRUE);
        return;
    }
    // Painted by the window: labels, gauge.
    if (slot) {
        const layout::Placement* p = &layout::placement_of(*slot);
        RECT r = Scaled(p->rect);
        // Single-line labels are painted out to the client's right edge, so that whole width is
        // invalidated, not only the layout rectangle.
        if (p->kind == layout::Kind::Label)
            r.right = Scale(layout::kClientWidth, dpi_);
        InvalidateRect(hwnd_.get(), &r, TRUE);
    }
}

void MainWindow::Refocus(const Control* c) {
    const auto slot = c ? layout::slot_of(model_, *c) : std::nullopt;
    // Only an enabled button takes the focus.
    for (int i = 0; i < 3; ++i)
        if (slot == kButtonSlots[i] && IsWindowEnabled(buttons_[i])) {
            SetFocus(buttons_[i]);
            return;
        }
    // Anything else, including null, leaves the focus on the main window itself.
    if (GetFocus() != hwnd_.get())
        SetFocus(hwnd_.get());
}

void MainWindow::Paint(HDC dc) {
    const layout::Palette& pal = CurrentPalette();
    RECT client;
    GetClientRect(hwnd_.get(), &client);
    Brush form(CreateSolidBrush(ToRef(pal.form)));
    FillRect(dc, &client, form.get());
    // Panel1: the raised outer bevel, one pixel wide.
    DrawEdge(dc, &client, BDR_RAISEDOUTER, BF_RECT);
    SetBkMode(dc, TRANSPARENT);

    // Every control drawn through this must have a layout slot, since the slot is dereferenced
    // without a check. Single-line labels run to the client's right edge; word-wrapped ones stay
    // inside their own rectangle.
    auto draw_label = [&](const Control& c, HFONT font, UINT format) {
        if (!c.visible())
            return;
        RECT r = Scaled(layout::placement_of(*layout::slot_of(model_, c)).rect);
        if (format & DT_SINGLELINE)
            r.right = client.right; // sized to its text
        HGDIOBJ old = SelectObject(dc, font);
        SetTextColor(dc, ToRef(c.font_color()));
        std::wstring text = Widen(c.text());
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_NOPREFIX);
        SelectObject(dc, old);
    };
    draw_label(model_.Label1, title_font_.get(), DT_SINGLELINE | DT_LEFT | DT_TOP);
    draw_label(model_.Label2, warning_font_.get(), DT_WORDBREAK | DT_CENTER | DT_TOP);
    draw_label(model_.lblstatus, window_font_.get(), DT_SINGLELINE | DT_LEFT | DT_TOP);
    draw_label(model_.lblcontador, window_font_.get(), DT_SINGLELINE | DT_LEFT | DT_TOP);

    RECT img = Scaled(layout::placement_of(layout::Slot::Image1).rect);
    if (icon_)
        DrawIconEx(dc, img.left, img.top, icon_.get(), Scale(32, dpi_), Scale(32, dpi_), 0, nullptr,
                   DI_NORMAL);

    // Gauge1: white background, single border, lime bar, its percentage in clHighlight.
    if (model_.Gauge1.visible()) {
        RECT g = Scaled(layout::placement_of(layout::Slot::Gauge1).rect);
        Brush white(CreateSolidBrush(RGB(255, 255, 255)));
        FillRect(dc, &g, white.get());
        Brush black(CreateSolidBrush(RGB(0, 0, 0)));
        FrameRect(dc, &g, black.get());
        int percent = model_.Gauge1.progress();
        // The percentage is clamped to 0..100 and fills the inside of the border in proportion.
        // For example, a 202-pixel gauge at 50 gives (202 - 2) * 50 / 100 = 100 pixels; at 0 the
        // empty bar is skipped.
        percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
        RECT bar{g.left + 1, g.top + 1, g.left + 1 + (g.right - g.left - 2) * percent / 100,
                 g.bottom - 1};
        Brush lime(CreateSolidBrush(ToRef(Color::Lime)));
        if (bar.right > bar.left)
            FillRect(dc, &bar, lime.get());
        HGDIOBJ old = SelectObject(dc, window_font_.get());
        SetTextColor(dc, ToRef(Color::Highlight));
        std::wstring text = std::to_wstring(percent) + L"%";
        DrawTextW(dc, text.c_str(), -1, &g, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        SelectObject(dc, old);
    }
}

LRESULT CALLBACK MainWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Without an object, or once it is detached, messages get the default handling. WM_CLOSE is
    // swallowed so the window is destroyed only by its owner.
    if (!self || self->detached_) {
        if (msg == WM_CLOSE)
            return 0;
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    return self->Handle(msg, wp, lp);
}

LRESULT MainWindow::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    HWND hwnd = hwnd_.get();
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        Paint(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Paint fills the whole client area, so skipping the erase avoids flicker.
        return 1;
    case WM_COMMAND: {
        int id = LOWORD(wp);
        int code = HIWORD(wp);
        // The dialog manager (IsDialogMessage) sends IDOK for Enter and IDCANCEL for Esc.
        if (id == IDOK)
            return input_.key_enter(), 0;
        if (id == IDCANCEL)
            return input_.key_escape(), 0;
        // Both clicks and focus moves go to input_. Unlike the dialog, the window does not set the
        // focus itself; the model answers through focus_listener.
        if (Control* c = ButtonById(id)) {
            if (code == BN_CLICKED)
                input_.press(*c);
            if (code == BN_SETFOCUS)
                input_.focus(*c);
        }
        return 0;
    }
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        // The status bar's single panel is owner-drawn only under the dark look; every other
        // owner-drawn item is a button.
        if (item.hwndItem == status_) {
            const layout::Palette& pal = CurrentPalette();
            Brush bg(CreateSolidBrush(ToRef(pal.status)));
            FillRect(item.hDC, &item.rcItem, bg.get());
            SetBkMode(item.hDC, TRANSPARENT);
            SetTextColor(item.hDC, ToRef(pal.status_text));
            RECT r = item.rcItem;
            r.left += 2;
            std::wstring text = Widen(model_.StatusBar1.text());
            DrawTextW(item.hDC, text.c_str(), -1, &r,
                      DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            return TRUE;
        }
        PaintButton(item, tahoma_font_.get(), nullptr);
        return TRUE;
    }
    case WM_CTLCOLORSTATIC:
    // The disabled, read-only memo asks through WM_CTLCOLORSTATIC. The returned brush paints its
    // background, and the DC colours paint its text.
    case WM_CTLCOLOREDIT:
        if (reinterpret_cast<HWND>(lp) == memo_) {
            HDC dc = reinterpret_cast<HDC>(wp);
            SetTextColor(dc, ToRef(model_.Memo1.font_color()));
            SetBkColor(dc, ToRef(CurrentPalette().memo));
            return reinterpret_cast<LRESULT>(memo_brush_.get());
        }
        break;
    case kWmDpiChanged: {
        const RECT* suggested = reinterpret_cast<const RECT*>(lp);
        // The new resolution comes from HIWORD(wp). ApplyDpi sets the size, and only the suggested
        // position is then taken.
        ApplyDpi(HIWORD(wp));
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
        return 0;
    }
    case WM_CLOSE:
        // The title bar's close button and Alt+F4: the application decides.
        input_.close_window();
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace vuz::win32
