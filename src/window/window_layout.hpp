#pragma once
// Where the front-ends put the controls of the updater window and the message dialog, with
// which fonts and colours: the designed sizes at 96 pixels per inch. Both the Win32 and the
// FLTK front-end draw from these tables, so the two windows match.
#include "window/control.hpp"
#include "window/updater_window.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace vuz::layout {

struct Rect {
    int left, top, width, height;
};

enum class Face { MsSansSerif, Tahoma };

struct Font {
    Face face;
    int pixels; // character height in pixels
    bool bold;
};

inline constexpr Font kWindowFont{Face::MsSansSerif, 11, false};
inline constexpr Font kTitleFont{Face::Tahoma, 16, true};
inline constexpr Font kWarningFont{Face::Tahoma, 11, true};
inline constexpr Font kTahoma{Face::Tahoma, 11, false};
inline constexpr Font kDialogMemoFont{Face::Tahoma, 11, true};
inline constexpr Font kDialogButtonFont{Face::MsSansSerif, 11, true};

inline constexpr std::string_view FaceName(Face f) {
    return f == Face::Tahoma ? "Tahoma" : "MS Sans Serif";
}

inline constexpr int kDesignDpi = 96;
inline constexpr int kClientWidth = 384;
inline constexpr int kClientHeight = 353;
inline constexpr std::string_view kWindowCaption = "VOG erp [Atualizador do Sistema]";

// Controls of the updater window, in Panel1's coordinates, which fill the client area.
enum class Kind { Label, WrappedLabel, Icon, Gauge, Button, Memo, StatusBar };

// The places of the updater window a front-end draws, named after what sits there; each is
// the index of its row in kWindowControls.
enum class Slot : std::size_t {
    Label1,
    Label2,
    Image1,
    Gauge1,
    lblstatus,
    lblcontador,
    BitBtn1,
    BitBtn2,
    Memo1,
    bfechar,
    StatusBar1,
};
inline constexpr std::size_t kSlotCount = 11;

struct Placement {
    Slot slot;
    Kind kind;
    Rect rect;
    Font font;
};

inline constexpr std::array<Placement, kSlotCount> kWindowControls{{
    {Slot::Label1, Kind::Label, {8, 10, 64, 19}, kTitleFont},
    {Slot::Label2, Kind::WrappedLabel, {24, 50, 281, 52}, kWarningFont},
    {Slot::Image1, Kind::Icon, {346, 0, 33, 33}, kWindowFont},
    {Slot::Gauge1, Kind::Gauge, {5, 108, 374, 13}, kWindowFont},
    {Slot::lblstatus, Kind::Label, {8, 150, 3, 13}, kWindowFont},
    {Slot::lblcontador, Kind::Label, {163, 150, 3, 13}, kWindowFont},
    {Slot::BitBtn1, Kind::Button, {139, 171, 110, 22}, kTahoma},
    {Slot::BitBtn2, Kind::Button, {11, 171, 110, 22}, kTahoma},
    {Slot::Memo1, Kind::Memo, {5, 199, 374, 128}, kTahoma},
    {Slot::bfechar, Kind::Button, {263, 171, 110, 22}, kTahoma},
    {Slot::StatusBar1, Kind::StatusBar, {1, 333, 382, 19}, kWindowFont},
}};

inline constexpr std::size_t index_of(Slot slot) {
    return static_cast<std::size_t>(slot);
}

inline constexpr bool rows_in_slot_order() {
    for (std::size_t i = 0; i < kWindowControls.size(); ++i)
        if (index_of(kWindowControls[i].slot) != i)
            return false;
    return true;
}
static_assert(rows_in_slot_order(), "kWindowControls lists the slots in their order");

inline constexpr const Placement& placement_of(Slot slot) {
    return kWindowControls[index_of(slot)];
}

// The model's control a slot shows; nullptr for the program's picture, which has none.
inline const Control* control_of(const UpdaterWindow& w, Slot slot) {
    switch (slot) {
    case Slot::Label1:
        return &w.Label1;
    case Slot::Label2:
        return &w.Label2;
    case Slot::Image1:
        return nullptr;
    case Slot::Gauge1:
        return &w.Gauge1;
    case Slot::lblstatus:
        return &w.lblstatus;
    case Slot::lblcontador:
        return &w.lblcontador;
    case Slot::BitBtn1:
        return &w.BitBtn1;
    case Slot::BitBtn2:
        return &w.BitBtn2;
    case Slot::Memo1:
        return &w.Memo1;
    case Slot::bfechar:
        return &w.bfechar;
    case Slot::StatusBar1:
        return &w.StatusBar1;
    }
    return nullptr;
}

inline Control* control_of(UpdaterWindow& w, Slot slot) {
    return const_cast<Control*>(control_of(std::as_const(w), slot));
}

// The slot that shows a control of `w`; nothing for the controls never shown (ProgressBar1,
// the hidden memos).
inline std::optional<Slot> slot_of(const UpdaterWindow& w, const Control& c) {
    for (const Placement& p : kWindowControls)
        if (control_of(w, p.slot) == &c)
            return p.slot;
    return std::nullopt;
}

// The message dialog: rows of buttons at the bottom, a white strip at the top.
inline constexpr int kDialogTopStrip = 17;
inline constexpr int kDialogRowHeight = 36;
inline constexpr int kDialogButtonTop = 6;
inline constexpr int kDialogButtonWidth = 89;
inline constexpr int kDialogButtonHeight = 24;
inline constexpr int kDialogMinWidth = 130;
inline constexpr int kDialogMinHeight = 50;

struct Rgb8 {
    uint8_t r, g, b;
};

// The window library's colours as the system shows them by default.
inline constexpr Rgb8 ColorOf(Color c) {
    switch (c) {
    case Color::WindowText:
        return {0, 0, 0};
    case Color::Blue:
        return {0, 0, 255};
    case Color::Red:
        return {255, 0, 0};
    case Color::Gray:
        return {128, 128, 128};
    case Color::HotLight:
        return {0, 102, 204};
    case Color::Navy:
        return {0, 0, 128};
    case Color::Black:
        return {0, 0, 0};
    case Color::White:
        return {255, 255, 255};
    case Color::Lime:
        return {0, 255, 0};
    case Color::Highlight:
        return {0, 120, 215};
    }
    return {0, 0, 0};
}

inline constexpr Rgb8 kBtnFace{240, 240, 240};
inline constexpr Rgb8 kGradientInactiveCaption{215, 228, 242};

// The colours of a look: the plain system look, or the program's own dark look, in which
// labels keep their own font colours and the gauge keeps its own.
struct Palette {
    bool dark;
    Rgb8 form;        // window, panels
    Rgb8 button;      // button face
    Rgb8 button_text; // enabled button caption
    Rgb8 button_disabled_text;
    Rgb8 button_border;
    Rgb8 focus;     // focus frame of a button
    Rgb8 memo;      // memo background
    Rgb8 memo_text; // text of the dialog's memo under this look
    Rgb8 status;    // status bar
    Rgb8 status_text;
    Rgb8 dialog_row; // button rows of the dialog
};

inline constexpr Palette kPlainPalette{false,         kBtnFace,        {225, 225, 225},
                                       {0, 0, 0},     {160, 160, 160}, {173, 173, 173},
                                       {0, 120, 215}, {255, 255, 255}, ColorOf(Color::Navy),
                                       kBtnFace,      {0, 0, 0},       kBtnFace};
inline constexpr Palette kDarkPalette{
    true,          {43, 43, 43}, {60, 60, 60},    {240, 240, 240}, {120, 120, 120}, {100, 100, 100},
    {0, 120, 215}, {30, 30, 30}, {230, 230, 230}, {32, 32, 32},    {220, 220, 220}, {43, 43, 43}};

} // namespace vuz::layout
