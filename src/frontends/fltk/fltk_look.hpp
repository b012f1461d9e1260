#pragma once
// Fonts and colours of the Linux window: the layout's faces as FLTK fonts, the model's
// colours as FLTK colours, and the look in force (the dark look unless VUZURE_LOOK=plain).
#include "window/control.hpp"
#include "window/window_layout.hpp"

#include <FL/Enumerations.H>

namespace vuz::fltk {

const layout::Palette& CurrentPalette();

Fl_Color ToFl(layout::Rgb8 c);
inline Fl_Color ToFl(Color c) {
    return ToFl(layout::ColorOf(c));
}

// Selects the font for the following fl_draw/fl_width calls.
void SetFont(const layout::Font& f);

} // namespace vuz::fltk
