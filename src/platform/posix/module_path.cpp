/*
 * Gives the running program's own path, read from the Linux /proc/self/exe link, and the separator
 * between folder names.
 */
#include "platform/module_path.hpp"

#include "core/error.hpp"

#include <climits>
#include <string>
#include <unistd.h>

namespace vuz::platform {

std::string module_file_name() {
    std::string buffer(PATH_MAX, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink adds no NUL and truncates silently, so a result that fills the whole buffer may be
    // cut and counts as a failure.
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size())
        throw Error("O caminho do programa não pôde ser lido");
    buffer.resize(static_cast<size_t>(n));
    return buffer;
}

char path_separator() {
    return '/';
}

} // namespace vuz::platform
