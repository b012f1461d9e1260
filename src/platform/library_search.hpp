#pragma once
// Where the system looks for a DLL the program loads by name (the Firebird client).

namespace vuz::platform {

// Takes the current folder out of the search, which a shortcut or another program can point
// anywhere: a DLL planted there would run inside the updater. The program's own folder
// stays first. Called once, before any library is loaded by name.
void keep_current_folder_out_of_library_search();

} // namespace vuz::platform
