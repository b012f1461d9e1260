#include "platform/file_attributes.hpp"

#include <sys/stat.h>

namespace vuz::platform {

// The nearest thing to clearing the read-only attribute: the owner may write the file.
void clear_file_attributes(const std::string& path) noexcept {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return;
    ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR);
}

} // namespace vuz::platform
