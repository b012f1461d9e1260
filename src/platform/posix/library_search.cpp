#include "platform/library_search.hpp"

namespace vuz::platform {

// The dynamic loader never searches the current folder for a bare name.
void keep_current_folder_out_of_library_search() {}

} // namespace vuz::platform
