#pragma once
// The standard boxes on Linux: the message box (no icon), the error box and the "Atenção"
// box, each with the text and one "OK" button, modal until closed.
#include "frontends/frontend.hpp"

namespace vuz::fltk {

void ShowStandardBox(const StandardBox& box);

} // namespace vuz::fltk
