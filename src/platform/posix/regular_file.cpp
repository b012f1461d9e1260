/*
 * stat follows symbolic links, so a link to a regular file also counts.
 */
#include "platform/regular_file.hpp"

#include <sys/stat.h>

namespace vuz::platform {

bool is_regular_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace vuz::platform
