#pragma once
// Model of the message dialog TFmensagem: what its construction handler computes from the
// dialog state, and its keyboard and closing rules. Front-ends draw it and report the user's
// actions to it.
#include "window/memo_lines.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vuz {

// Result codes: the platform's standard dialog results.
inline constexpr uint16_t kResultOk = 1;
inline constexpr uint16_t kResultCancel = 2;
inline constexpr uint16_t kResultYes = 6;
inline constexpr uint16_t kResultNo = 7;

// The unit-level state the dialog's construction handler reads; one per program, kept from
// one call to the next.
struct DialogState {
    uint16_t ResultCode = 0;
    std::string ButtonSet;
    std::string Kind;
    std::string MessageText;
};

enum class DialogRow { None, P_OK, P_SNC, P_SN };

struct DialogButton {
    std::string name;    // "BitBtn6"
    std::string caption; // with "&" before the accelerator letter: "&Sim"
    char accelerator;    // 'S', 'N', 'C', or 0
    uint16_t code;       // its ModalResult and what its handler stores
    bool is_default;
    bool is_cancel;
    int left; // within its row; every button is 89 x 24 at top 6
};

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kDebugOrange{255, 193, 132}; // $0084C1FF

inline constexpr int kDialogClientWidth = 352; // as designed
inline constexpr int kDialogClientHeight = 250;
inline constexpr int kDialogMemoLeft = 17;
inline constexpr int kDialogMemoWidth = 326;

class MessageDialog {
  public:
    // Measures the rows a memo shows for its lines at a width in pixels.
    using RowMeasure = std::function<int(const MemoLines&, int width)>;

    // The construction handler: reads `state` (ButtonSet, Kind, MessageText) and writes its
    // code into state.ResultCode when a button is pressed. `frame_width`/`frame_height` are
    // what the frame adds to the client area.
    MessageDialog(DialogState& state, const RowMeasure& measure, int screen_width,
                  int screen_height, int frame_width, int frame_height);
    MessageDialog(const MessageDialog&) = delete;
    MessageDialog& operator=(const MessageDialog&) = delete;

    // What the front-end draws.
    std::string caption = "Mensagem de diálogo";
    Rgb color = kWhite; // of M_msg, Panel3 and Panel1
    DialogRow row = DialogRow::None;
    MemoLines memo; // M_msg
    int memo_height = 61;
    int panel3_height = 0;
    int left = 0; // outer position and size of the dialog
    int top = 0;
    int outer_width = 0;
    int outer_height = 0;

    // The buttons of the shown row in tab order; empty when no row is shown.
    const std::vector<DialogButton>& buttons() const { return buttons_; }
    // Index into buttons() of the focused button, or -1.
    int focused() const { return focused_; }
    bool closed() const { return closed_; }
    // Index into buttons() of the button that closed the dialog, or -1.
    int pressed() const { return pressed_; }

    // The user's actions. Each one that closes the dialog makes closed() true.
    void press(size_t index);
    void focus(size_t index);
    void key_enter();
    void key_escape();
    // S, N or C (either case), with Alt or while a button has the focus.
    void accelerator(char letter);
    // The title bar's close button, Alt+F4, or a pending quit: closes without a button.
    void close_cancelled() { closed_ = true; }

  private:
    DialogState& state_;
    std::vector<DialogButton> buttons_;
    int focused_ = -1;
    int pressed_ = -1;
    bool closed_ = false;
};

} // namespace vuz
