#include "frontends/fltk/fltk_look.hpp"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <cstdlib>
#include <cstring>

namespace vuz::fltk {
namespace {

// FLTK numbers fonts; ours take four free slots. The leading character of an Xft font name
// says its weight: ' ' normal, 'B' bold.
constexpr Fl_Font kFirstSlot = FL_FREE_FONT;

Fl_Font Slot(const layout::Font& f) {
    static bool registered = false;
    if (!registered) {
        Fl::set_font(kFirstSlot + 0, " MS Sans Serif");
        Fl::set_font(kFirstSlot + 1, "BMS Sans Serif");
        Fl::set_font(kFirstSlot + 2, " Tahoma");
        Fl::set_font(kFirstSlot + 3, "BTahoma");
        registered = true;
    }
    return kFirstSlot + (f.face == layout::Face::Tahoma ? 2 : 0) + (f.bold ? 1 : 0);
}

} // namespace

const layout::Palette& CurrentPalette() {
    const char* look = std::getenv("VUZURE_LOOK");
    static const bool plain = look && std::strcmp(look, "plain") == 0;
    return plain ? layout::kPlainPalette : layout::kDarkPalette;
}

Fl_Color ToFl(layout::Rgb8 c) {
    return fl_rgb_color(c.r, c.g, c.b);
}

void SetFont(const layout::Font& f) {
    fl_font(Slot(f), f.pixels);
}

} // namespace vuz::fltk

// Fontconfig and Xlib keep their caches until the process ends; the leak checker of a
// sanitized build would report them as ours. Weak, so that a program's own list wins.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libX11\nleak:libXft\n";
}
