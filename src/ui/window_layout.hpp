#pragma once
// Where the front-ends put the controls of the updater window and the message dialog, with
// which fonts and colours: the designed sizes at 96 pixels per inch. Both the Win32 and the
// FLTK front-end draw from these tables, so the two windows match.
#include "ui/control.hpp"

#include <array>
#include <cstdint>
#include <string_view>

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

struct Placement {
    std::string_view name;
    Kind kind;
    Rect rect;
    Font font;
};

inline constexpr std::array<Placement, 11> kWindowControls{{
    {"Label1", Kind::Label, {8, 10, 64, 19}, kTitleFont},
    {"Label2", Kind::WrappedLabel, {24, 50, 281, 52}, kWarningFont},
    {"Image1", Kind::Icon, {346, 0, 33, 33}, kWindowFont},
    {"Gauge1", Kind::Gauge, {5, 108, 374, 13}, kWindowFont},
    {"lblstatus", Kind::Label, {8, 150, 3, 13}, kWindowFont},
    {"lblcontador", Kind::Label, {163, 150, 3, 13}, kWindowFont},
    {"BitBtn1", Kind::Button, {139, 171, 110, 22}, kTahoma},
    {"BitBtn2", Kind::Button, {11, 171, 110, 22}, kTahoma},
    {"Memo1", Kind::Memo, {5, 199, 374, 128}, kTahoma},
    {"bfechar", Kind::Button, {263, 171, 110, 22}, kTahoma},
    {"StatusBar1", Kind::StatusBar, {1, 333, 382, 19}, kWindowFont},
}};

inline constexpr const Placement* FindPlacement(std::string_view name) {
    for (const auto& p : kWindowControls)
        if (p.name == name)
            return &p;
    return nullptr;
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
