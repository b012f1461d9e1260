/*
 * Runs the program's modal message box. It upper-cases the button set and cuts the kind to its
 * first character, storing both and the text in the shared DialogState. It then builds a
 * MessageDialog that measures memo rows through the front-end. If a quit is pending, the dialog
 * closes at once without being shown; otherwise it runs modally. A dialog closed without a button
 * gets a fallback code.
 */
#include "window/mensagem.hpp"

#include "core/text.hpp"

namespace vuz {

namespace {

// Bytes of the first UTF-8 character: the kind is one character, not one byte.
size_t first_char_length(const std::string& s) {
    size_t n = 1;
    // Continuation bytes match 10xxxxxx, so for "Éx" the loop stops at 2.
    while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

} // namespace

uint16_t Mensagem(DialogState& state, Frontend& frontend, const std::function<bool()>& quit_pending,
                  const std::string& kind, const std::string& text, const std::string& button_set,
                  const std::string& /*ignored*/) {
    state.ButtonSet = upper_az(button_set);
    const std::string up_kind = upper_az(kind);
    state.Kind = up_kind.empty() ? std::string() : up_kind.substr(0, first_char_length(up_kind));
    state.MessageText = text;
    state.ResultCode = 0;

    const ScreenMetrics screen = frontend.screen_metrics();
    MessageDialog dialog(
        state,
        [&](const MemoLines& lines, int width) { return frontend.wrapped_rows(lines, width); },
        screen.screen_width, screen.screen_height, screen.frame_width, screen.frame_height);
    dialog.color = state.Kind == "D" ? kDebugOrange : kWhite;

    if (quit_pending())
        dialog.close_cancelled();
    else
        frontend.run_dialog(dialog, quit_pending);

    // With no button pressed, SNC falls back to Cancel and every other set falls back to No.
    if (state.ResultCode == 0)
        state.ResultCode = state.ButtonSet == "SNC" ? kResultCancel : kResultNo;
    return state.ResultCode;
}

} // namespace vuz
