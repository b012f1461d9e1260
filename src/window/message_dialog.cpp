/*
 * Builds the message dialog's model from DialogState: its position comes from the screen and frame
 * sizes, its caption from Kind, its button row from ButtonSet, and its memo height from the rows
 * the front-end measures for the text. Each keyboard action ends in press(). press() writes the
 * button's code into the shared state and closes the dialog; later presses are ignored.
 */
#include "window/message_dialog.hpp"

#include "core/text.hpp"

#include <cctype>

namespace vuz {

namespace {

// Rows in their order on the form (P_OK, P_SNC, P_SN), buttons in tab order.
std::vector<DialogButton> row_buttons(DialogRow row) {
    switch (row) {
    case DialogRow::P_OK:
        // Fields follow DialogButton's order. OK has no accelerator and is the only default button
        // in any row.
        return {{"BitBtn6", "OK", 0, kResultOk, true, false, 136}};
    case DialogRow::P_SNC:
        return {{"BitBtn1", "&Sim", 'S', kResultYes, false, false, 47},
                {"BitBtn2", "&Não", 'N', kResultNo, false, true, 136},
                {"BitBtn3", "&Cancela", 'C', kResultCancel, false, true, 225}};
    case DialogRow::P_SN:
        return {{"BitBtn4", "&Sim", 'S', kResultYes, false, false, 92},
                {"BitBtn5", "&Não", 'N', kResultNo, false, true, 181}};
    case DialogRow::None:
        break;
    }
    return {};
}

} // namespace

MessageDialog::MessageDialog(DialogState& state, const RowMeasure& measure, int screen_width,
                             int screen_height, int frame_width, int frame_height)
    : state_(state) {
    // Centred for the designed size; the height set below leaves the top edge where it is.
    outer_width = kDialogClientWidth + frame_width;
    outer_height = kDialogClientHeight + frame_height;
    left = (screen_width - outer_width) / 2;
    top = (screen_height - outer_height) / 2;

    if (state.Kind == "D")
        caption = "# MODO DEBUG #";
    else if (state.Kind == "E")
        caption = "ERRO";

    if (state.ButtonSet == "OK")
        row = DialogRow::P_OK;
    else if (state.ButtonSet == "SNC")
        row = DialogRow::P_SNC;
    else if (state.ButtonSet == "SN")
        row = DialogRow::P_SN;
    // An unknown ButtonSet leaves row None, so there are no buttons and no focus, and Enter,
    // Escape and letters do nothing.
    buttons_ = row_buttons(row);
    if (!buttons_.empty())
        focused_ = 0;

    memo.Clear();
    memo.Add(state.MessageText);
    const int rows = measure(memo, kDialogMemoWidth);
    // Below three rows the memo stays at 60 pixels. For example, 4 rows give 120, then a panel of
    // 140 and an outer height of 195.
    memo_height = rows > 2 ? rows * 30 : 60;
    panel3_height = memo_height + 20;
    outer_height = memo_height + 75;
}

void MessageDialog::press(size_t index) {
    if (closed_ || index >= buttons_.size())
        return;
    state_.ResultCode = buttons_[index].code;
    pressed_ = static_cast<int>(index);
    closed_ = true;
}

void MessageDialog::focus(size_t index) {
    if (index < buttons_.size())
        focused_ = static_cast<int>(index);
}

void MessageDialog::key_enter() {
    if (focused_ >= 0)
        press(static_cast<size_t>(focused_));
}

void MessageDialog::key_escape() {
    // The first cancel button wins. In SNC that is Não, so Escape returns No, not Cancel.
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].is_cancel)
            return press(i);
}

void MessageDialog::accelerator(char letter) {
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    // Letters are compared upper-case, so 'n' presses Não. OK's accelerator is 0, so no letter can
    // match it.
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].accelerator != 0 && buttons_[i].accelerator == up)
            return press(i);
}

} // namespace vuz
