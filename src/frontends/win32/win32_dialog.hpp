#pragma once
// The message dialog on Windows, drawn from its model and run modally until the model says
// it is closed. It is not scaled to the screen's resolution: its sizes are pixels.
#include "window/message_dialog.hpp"

#include <functional>
#include <windows.h>

namespace vuz::win32 {

// `pump` processes one message through the dialog manager of `dialog_window`.
void RunDialog(MessageDialog& dialog, HWND owner, const std::function<bool()>& quit_pending);

// Rows of the dialog's memo for `lines` at `width` pixels, as the dialog draws them.
int DialogMemoRows(const MemoLines& lines, int width);

// What a resizable frame adds to a client area.
SIZE ResizableFrame();

} // namespace vuz::win32
