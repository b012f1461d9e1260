#pragma once
// The window front-ends the program can run with; each is built only where its library is.
#include "frontends/frontend.hpp"

#include <memory>

namespace vuz {

// Win32 (Windows build) and FLTK (Linux build with a display). Each throws vuz::Error when
// its window system cannot be used.
std::unique_ptr<Frontend> make_win32_frontend();
std::unique_ptr<Frontend> make_fltk_frontend();

} // namespace vuz
