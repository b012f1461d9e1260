/*
 * Runs the message dialog as a window built from its MessageDialog model. The hidden Dialog class
 * creates the frame and one owner-drawn button for each model button, paints the memo and the
 * button row itself, and turns clicks, focus moves and close requests into calls on the model.
 * After those calls, Sync pulls the model's focus and state back into the real buttons. RunDialog
 * drives the modal loop: it disables the owner, polls `quit_pending`, and hands the S, N and C
 * letters to the model before the dialog manager sees them. DialogMemoRows measures with the same
 * font and format that Paint draws with.
 */
#include "frontends/win32/win32_dialog.hpp"

#include "frontends/win32/win32_dpi.hpp"
#include "frontends/win32/win32_handles.hpp"
#include "frontends/win32/win32_look.hpp"
#include "window/button_pictures.hpp"
#include "window/window_layout.hpp"

#include <cctype>
#include <vector>

namespace vuz::win32 {
namespace {

constexpr wchar_t kClassName[] = L"TFmensagem";
// Button ids run upward from here in the model's button order, so an id minus this value is the
// index into buttons_, pictures_ and model.buttons(). They stay clear of IDOK and IDCANCEL, which
// Enter and Esc produce.
constexpr int kFirstButtonId = 201;
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;
// Drawing and measuring share these flags: a line breaks at the same words in Paint and in
// LineRows only while both use the same set.
constexpr UINT kMemoFormat = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS;

// Rows one memo line takes at `width` in the font selected into `dc`.
int LineRows(HDC dc, const std::string& line, int width, int row_height) {
    std::wstring w = Widen(line);
    // An empty line still takes one row, as it does in the memo, and it is answered without
    // measuring.
    if (w.empty())
        return 1;
    RECT r{0, 0, width, 0};
    DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &r, kMemoFormat | DT_CALCRECT);
    // Rounds up to whole rows: a result 46 pixels high with 15-pixel rows gives (46 + 14) / 15 =
    // 4.
    int rows = (r.bottom - r.top + row_height - 1) / row_height;
    return rows < 1 ? 1 : rows;
}

// One dialog window and its buttons. It lives only inside RunDialog and holds a reference to the
// model, which must outlive it.
class Dialog {
  public:
    Dialog(MessageDialog& model, HWND owner) : model_(model) {
        // The class is registered once per process; every later Dialog reuses it.
        static bool registered = false;
        if (!registered) {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            // The class procedure is the default one, and the window is switched to Proc only
            // after creation. Messages sent during CreateWindowExW, including the first WM_SIZE,
            // therefore never reach Handle.
            wc.lpfnWndProc = DefWindowProcW;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            wc.hIcon = LoadIconW(wc.hInstance, L"MAINICON");
            wc.lpszClassName = kClassName;
            RegisterClassExW(&wc);
            registered = true;
        }
        memo_font_ = MakeFont(layout::kDialogMemoFont, layout::kDesignDpi);
        button_font_ = MakeFont(layout::kDialogButtonFont, layout::kDesignDpi);
        // The window is created at the model's position and outer size. Being owned by `owner`, it
        // stays above the owner and gets no taskbar button of its own.
        hwnd_.reset(CreateWindowExW(kExStyle, kClassName, Widen(model.caption).c_str(), kStyle,
                                    model.left, model.top, model.outer_width, model.outer_height,
                                    owner, nullptr, GetModuleHandleW(nullptr), nullptr));
        // The pointer is stored before the procedure is swapped, so the first message Proc
        // receives already finds its Dialog.
        SetWindowLongPtrW(hwnd_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetWindowLongPtrW(hwnd_.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc));
        if (CurrentPalette().dark)
            UseDarkTitleBar(hwnd_.get());
        // Buttons take their ids in model order. The horizontal position comes from the model; the
        // vertical one comes from Place once the client size is known.
        for (size_t i = 0; i < model.buttons().size(); ++i) {
            const DialogButton& b = model.buttons()[i];
            HWND h = CreateWindowExW(
                0, L"BUTTON", Widen(b.caption).c_str(),
                WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW | BS_NOTIFY, b.left, 0,
                layout::kDialogButtonWidth, layout::kDialogButtonHeight, hwnd_.get(),
                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstButtonId + i)),
                GetModuleHandleW(nullptr), nullptr);
            SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(button_font_.get()), FALSE);
            buttons_.push_back(h);
            // Each button's 16 x 16 picture is kept at the same index as its button, for
            // WM_DRAWITEM.
            pictures_.push_back(MakePicture(button_picture(b.code), 16));
        }
        // The design's outer size holds the frame of the system's resolution. Under
        // per-monitor awareness (version 2) the system draws the frame at the resolution of the
        // dialog's own monitor, so the client area the design gives is kept against the frame
        // the window really has.
        const SIZE design = ResizableFrame();
        // For example, an outer width of 400 with a 16-pixel design frame asks for a 384-pixel
        // client area, whatever frame the window really has.
        ResizeClient(model.outer_width - design.cx, model.outer_height - design.cy);
        // Called here as well because ResizeClient may return without resizing, and then no
        // WM_SIZE arrives to place the buttons.
        Place();
    }
    ~Dialog() {
        // Clearing the pointer first sends every message of the destruction to the default
        // handling, so Handle never runs on a half-destroyed object.
        SetWindowLongPtrW(hwnd_.get(), GWLP_USERDATA, 0);
        hwnd_.reset();
    }
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    HWND hwnd() const { return hwnd_.get(); }
    // RunDialog uses this to decide whether plain letters, typed without Alt, count as
    // accelerators.
    bool HasButtonFocus() const {
        for (HWND b : buttons_)
            if (GetFocus() == b)
                return true;
        return false;
    }
    void Sync() {
        // The model's focus wins: a valid index that differs from the real focus moves the focus
        // there. A negative or out-of-range index leaves the focus alone.
        int f = model_.focused();
        if (f >= 0 && static_cast<size_t>(f) < buttons_.size() && GetFocus() != buttons_[f])
            SetFocus(buttons_[static_cast<size_t>(f)]);
        // Every button is repainted, since a change in the model's pressed, focused or enabled
        // state may alter any of them.
        for (HWND b : buttons_)
            InvalidateRect(b, nullptr, FALSE);
    }
    void Accelerator(char letter) {
        // The letter goes straight to the model; Sync then shows whatever focus or state the model
        // chose.
        model_.accelerator(letter);
        Sync();
    }

  private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<Dialog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // Without a Dialog, before the pointer is set or after the destructor clears it, messages
        // get the default handling. The exception is WM_CLOSE, which is swallowed so the window is
        // not destroyed outside its owner's control.
        if (!self)
            return msg == WM_CLOSE ? 0 : DefWindowProcW(hwnd, msg, wp, lp);
        return self->Handle(msg, wp, lp);
    }

    // Gives the window the client area `width` x `height` within the frame it has now.
    void ResizeClient(int width, int height) {
        RECT outer, client;
        GetWindowRect(hwnd_.get(), &outer);
        GetClientRect(hwnd_.get(), &client);
        // The size is already right, so nothing is sent and no WM_SIZE follows.
        if (client.right == width && client.bottom == height)
            return;
        // The frame is measured on the live window, so it is the frame at the window's current
        // resolution. For example, outer 416 x 300 with client 400 x 261 gives a 16 x 39 frame.
        const int frame_w = (outer.right - outer.left) - client.right;
        const int frame_h = (outer.bottom - outer.top) - client.bottom;
        SetWindowPos(hwnd_.get(), nullptr, 0, 0, width + frame_w, height + frame_h,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp) {
        HWND hwnd = hwnd_.get();
        switch (msg) {
        case kWmDpiChanged: {
            // Moved to a monitor of another resolution: the contents are not scaled, so the
            // client area stays as it was inside the frame of the new resolution.
            RECT client;
            // The client size is read before the move, while it is still the one to keep.
            GetClientRect(hwnd, &client);
            const RECT* suggested = reinterpret_cast<const RECT*>(lp);
            // SWP_FRAMECHANGED makes the system recompute the frame for the new resolution before
            // ResizeClient measures it. The suggested size is ignored.
            SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
            ResizeClient(client.right, client.bottom);
            return 0;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            Paint(dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            // Paint covers the whole client area, so erasing first would only add flicker.
            return 1;
        case WM_SIZE:
            // The buttons follow the bottom row as the dialog is resized. Everything is repainted
            // because the memo's cut-off and the row move too.
            Place();
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_GETMINMAXINFO: {
            auto* mm = reinterpret_cast<MINMAXINFO*>(lp);
            // Only a minimum is set, so the dialog may grow freely.
            mm->ptMinTrackSize = {layout::kDialogMinWidth, layout::kDialogMinHeight};
            return 0;
        }
        case WM_COMMAND: {
            int id = LOWORD(wp);
            // IsDialogMessageW in RunDialog turns Enter and Esc into IDOK and IDCANCEL.
            if (id == IDOK)
                model_.key_enter();
            else if (id == IDCANCEL)
                model_.key_escape();
            else if (id >= kFirstButtonId &&
                     static_cast<size_t>(id - kFirstButtonId) < buttons_.size()) {
                size_t i = static_cast<size_t>(id - kFirstButtonId);
                if (HIWORD(wp) == BN_CLICKED)
                    model_.press(i);
                // Focus notifications follow the user; putting the focus back here would fight
                // the move between a button's losing and the next one's taking it.
                if (HIWORD(wp) == BN_SETFOCUS && model_.focused() != static_cast<int>(i))
                    model_.focus(i);
                // Focus and other button notifications return without Sync. Only clicks, IDOK,
                // IDCANCEL and other ids go on to it.
                if (HIWORD(wp) != BN_CLICKED)
                    return 0;
            }
            Sync();
            return 0;
        }
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            // The index is unsigned: an id below kFirstButtonId wraps to a huge value, and that
            // button is drawn without a picture.
            size_t i = item.CtlID - kFirstButtonId;
            PaintButton(item, button_font_.get(),
                        i < pictures_.size() ? pictures_[i].get() : nullptr);
            return TRUE;
        }
        case WM_CLOSE:
            // The title bar's close button and Alt+F4 go to the model; the window itself is
            // destroyed only together with the Dialog.
            model_.close_cancelled();
            return 0;
        default:
            break;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }

    // The button row is kDialogRowHeight pixels high along the bottom of the client area.
    RECT RowRect() const {
        RECT c;
        GetClientRect(hwnd_.get(), &c);
        return {0, c.bottom - layout::kDialogRowHeight, c.right, c.bottom};
    }

    // Only positions change here; sizes stay as they were given at creation.
    void Place() {
        RECT row = RowRect();
        for (size_t i = 0; i < buttons_.size(); ++i)
            SetWindowPos(buttons_[i], nullptr, model_.buttons()[i].left,
                         row.top + layout::kDialogButtonTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }

    void Paint(HDC dc) {
        // Paints back to front: the form colour, the top strip with its etched line, the memo,
        // then the button row over the bottom.
        const layout::Palette& pal = CurrentPalette();
        RECT c;
        GetClientRect(hwnd_.get(), &c);
        Brush form(CreateSolidBrush(ToRef(pal.form)));
        FillRect(dc, &c, form.get());
        // Without the program's look the dialog's colour (white, or orange in debug) shows on
        // the memo and the top strip; under it the look's colours do.
        COLORREF paper =
            pal.dark ? ToRef(pal.memo) : RGB(model_.color.r, model_.color.g, model_.color.b);
        Brush paper_brush(CreateSolidBrush(paper));
        RECT strip{0, 0, c.right, layout::kDialogTopStrip};
        FillRect(dc, &strip, pal.dark ? form.get() : paper_brush.get());
        RECT bevel{0, 0, c.right, layout::kDialogTopStrip + 1};
        DrawEdge(dc, &bevel, EDGE_ETCHED, BF_TOP);

        bool has_row = !buttons_.empty();
        // Without buttons there is no row, and the memo may reach the bottom of the client area.
        int panel3_bottom = has_row ? c.bottom - layout::kDialogRowHeight : c.bottom;
        RECT memo{kDialogMemoLeft, layout::kDialogTopStrip, kDialogMemoLeft + kDialogMemoWidth,
                  layout::kDialogTopStrip + model_.memo_height};
        // The memo is cut at the top of the row. If the dialog is so small that nothing is left,
        // the memo is not painted at all.
        if (memo.bottom > panel3_bottom)
            memo.bottom = panel3_bottom;
        if (memo.bottom > memo.top) {
            FillRect(dc, &memo, paper_brush.get());
            HGDIOBJ old = SelectObject(dc, memo_font_.get());
            TEXTMETRICW tm;
            GetTextMetricsW(dc, &tm);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, pal.dark ? ToRef(pal.memo_text) : ToRef(Color::Navy));
            // The clip stops text that runs past the memo's bottom from drawing over the row.
            HRGN clip = CreateRectRgnIndirect(&memo);
            SelectClipRgn(dc, clip);
            int y = memo.top;
            for (const std::string& line : model_.memo.Lines()) {
                std::wstring w = Widen(line);
                // The rectangle reaches far below the memo so DrawTextW never stops early; the
                // clip region does the cutting.
                RECT r{memo.left, y, memo.right, memo.bottom + 10000};
                DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &r, kMemoFormat);
                // Each line moves y down by its measured rows. For example, a line wrapping to 3
                // rows with a 15-pixel font moves y by 45.
                y += LineRows(dc, line, kDialogMemoWidth, tm.tmHeight) * tm.tmHeight;
            }
            SelectClipRgn(dc, nullptr);
            DeleteObject(clip);
            SelectObject(dc, old);
        }
        if (has_row) {
            RECT row = RowRect();
            Brush row_brush(CreateSolidBrush(ToRef(pal.dialog_row)));
            FillRect(dc, &row, row_brush.get());
            // Inner bevel raised, outer lowered.
            DrawEdge(dc, &row, BDR_SUNKENOUTER | BDR_RAISEDINNER, BF_RECT);
        }
    }

    MessageDialog& model_;
    Font memo_font_, button_font_;
    Window hwnd_;
    std::vector<HWND> buttons_;
    std::vector<Bitmap> pictures_;
};

} // namespace

// Counts rows with the dialog's memo font at the design resolution, the same font and line measure
// that Paint uses. It works on a memory DC, so no window is needed.
int DialogMemoRows(const MemoLines& lines, int width) {
    MemoryDc dc;
    Font font = MakeFont(layout::kDialogMemoFont, layout::kDesignDpi);
    HGDIOBJ old = SelectObject(dc.get(), font.get());
    TEXTMETRICW tm;
    GetTextMetricsW(dc.get(), &tm);
    int rows = 0;
    for (const std::string& line : lines.Lines())
        rows += LineRows(dc.get(), line, width, tm.tmHeight);
    SelectObject(dc.get(), old);
    return rows;
}

// AdjustWindowRectEx on an empty rectangle leaves only the frame and caption of the dialog's style
// at the system resolution.
SIZE ResizableFrame() {
    RECT r{0, 0, 0, 0};
    AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
    return {r.right - r.left, r.bottom - r.top};
}

void RunDialog(MessageDialog& model, HWND owner, const std::function<bool()>& quit_pending) {
    // The window is created hidden and shown only after the owner is disabled.
    Dialog dialog(model, owner);
    // Modal: the program's other windows take no input until the dialog closes.
    if (owner)
        EnableWindow(owner, FALSE);
    // The dialog is shown, brought to the front, then synced, so the model's focused button holds
    // the focus from the start.
    ShowWindow(dialog.hwnd(), SW_SHOW);
    SetForegroundWindow(dialog.hwnd());
    dialog.Sync();
    MSG msg;
    // The loop runs until the model reports closed. Both early exits first tell the model the
    // dialog was cancelled.
    while (!model.closed()) {
        if (quit_pending && quit_pending()) {
            model.close_cancelled();
            break;
        }
        // With nothing queued, the loop sleeps for at most 100 ms, so quit_pending is polled about
        // ten times a second even when no message arrives.
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
            continue;
        }
        if (msg.message == WM_QUIT) {
            // Leave the request for the loop that owns it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            model.close_cancelled();
            break;
        }
        // The accelerator letters go to the model: with Alt, or alone while a button has
        // the focus.
        if ((msg.message == WM_SYSCHAR || (msg.message == WM_CHAR && dialog.HasButtonFocus())) &&
            msg.wParam < 128) {
            // The test below 128 keeps toupper on plain ASCII. Only S, N and C are accelerators;
            // other letters go on to the dialog manager.
            char letter = static_cast<char>(std::toupper(static_cast<int>(msg.wParam)));
            if (letter == 'S' || letter == 'N' || letter == 'C') {
                dialog.Accelerator(letter);
                continue;
            }
        }
        // The dialog manager handles Tab, Enter and Esc; everything else is translated and
        // dispatched as usual.
        if (IsDialogMessageW(dialog.hwnd(), &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // The owner is enabled again while the dialog still exists, so that when the dialog is
    // destroyed at the end of this function, the system can return activation to the owner.
    if (owner) {
        EnableWindow(owner, TRUE);
        // The application window that owns the start-up dialog is never seen itself.
        if (IsWindowVisible(owner))
            SetActiveWindow(owner);
    }
}

} // namespace vuz::win32
