#pragma once
// A full path in the form every Windows program and the command interpreter read.
#include <string>

namespace vuz::win32 {

// "\\?\UNC\server\share\..." becomes "\\server\share\..." and "\\?\C:\..." becomes
// "C:\...", as long as the result stays within MAX_PATH; a longer path keeps its prefix,
// the only form in which the system reads it. Wine 8 names a program started from a share
// "UNC\server\share\...", its NT name without the "\??\" before it: that is the share too.
// Any other path is returned unchanged.
std::wstring plain_path_form(std::wstring path);

} // namespace vuz::win32
