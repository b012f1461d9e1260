#include "platform/library_search.hpp"

#include <windows.h>

namespace vuz::platform {

void keep_current_folder_out_of_library_search() {
    // An empty string, not null: null would put the current folder back.
    ::SetDllDirectoryW(L"");
}

} // namespace vuz::platform
