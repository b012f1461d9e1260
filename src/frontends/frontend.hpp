#pragma once
// The interface every front-end (Win32, FLTK, text) implements. A front-end draws the models
// and reports the user's clicks and keys back to them; it holds no program logic of its own.
// Everything runs on the one user-interface thread.
#include "window/control.hpp"
#include "window/message_dialog.hpp"
#include "window/updater_window.hpp"

#include <functional>
#include <string>

namespace vuz {

// The user's actions on the main window, as the front-end reports them. The application
// routes each one to its handler; a failure escaping a handler goes to the standard error box,
// so these never throw.
class WindowInput {
  public:
    virtual ~WindowInput() = default;
    // A click on a button of the window (ignored unless the button is enabled and visible).
    virtual void press(Control& button) = 0;
    // Enter presses the focused button; Esc does nothing in this window.
    virtual void key_enter() = 0;
    virtual void key_escape() = 0;
    // The user moved the focus (Tab, a click): the model follows.
    virtual void focus(Control& button) = 0;
    // The title bar's close button or Alt+F4: closes without ending the FTP connection.
    virtual void close_window() = 0;
};

enum class BoxKind {
    Message,   // the standard message box: no icon
    Error,     // the standard error box: error icon
    Attention, // the system box captioned "Atenção": exclamation icon
};

// A standard box as it is shown: one "OK" button, which is also the default.
struct StandardBox {
    BoxKind kind = BoxKind::Message;
    std::string caption;
    std::string text;
};

// The primary screen and the frame a resizable top-level window gets around its client area.
struct ScreenMetrics {
    int screen_width = 1024;
    int screen_height = 768;
    int frame_width = 16;  // outer width minus client width
    int frame_height = 39; // outer height minus client height (title bar and frame)
};

class Frontend {
  public:
    virtual ~Frontend() = default;

    // Puts the main window on the screen, drawn from `window`. From now on the front-end
    // redraws on each change the model reports (it installs window.listener and
    // window.focus_listener) and reports the user's actions to `input`.
    virtual void show_main_window(UpdaterWindow& window, WindowInput& input) = 0;
    // Takes the main window off the screen; no further input is reported.
    virtual void close_main_window() = 0;

    // Processes every pending message without blocking (the pump of network waits: Win32
    // PeekMessage/IsDialogMessage/DispatchMessage, FLTK Fl::check(), text: polls stdin).
    // Actions are reported to `input` from inside this call.
    virtual void process_pending() = 0;
    // One turn of the message loop: blocks until at least one message came and was processed.
    virtual void wait_message() = 0;

    // Shows a standard box modally and returns when it is closed. Not called while a quit
    // request is pending: the application closes such a box itself, as cancelled.
    virtual void show_box(const StandardBox& box) = 0;

    // Runs the message dialog modally: reports the user's actions to `dialog` (press, keys,
    // accelerators, close) and returns once dialog.closed(). `quit_pending` is checked
    // while waiting: when it turns true the front-end calls dialog.close_cancelled() and
    // returns.
    virtual void run_dialog(MessageDialog& dialog, const std::function<bool()>& quit_pending) = 0;

    // Rows the memo of the message dialog shows for `lines` at `width` pixels: each line
    // word-wrapped in the memo's font ("Tahoma" 11 pixels bold).
    virtual int wrapped_rows(const MemoLines& lines, int width) = 0;
    virtual ScreenMetrics screen_metrics() = 0;
};

} // namespace vuz
