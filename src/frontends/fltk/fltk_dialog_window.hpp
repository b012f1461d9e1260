#pragma once
// The message dialog on Linux, drawn from its model and run modally until the model says it
// is closed.
#include "window/message_dialog.hpp"

#include <functional>

namespace vuz::fltk {

void RunDialog(MessageDialog& dialog, const std::function<bool()>& quit_pending);

// What the frame of a resizable window adds to its client area; the dialog's model sizes the
// outer window, so the client area comes out as on the Windows program.
inline constexpr int kFrameWidth = 16;
inline constexpr int kFrameHeight = 39;

} // namespace vuz::fltk
