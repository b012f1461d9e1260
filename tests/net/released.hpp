#pragma once
// Whether a client has closed a file it wrote, as each build can tell.
#include <filesystem>
#include <system_error>

namespace vuz::test {

// Whether the client has let go of `path`. Windows refuses to rename a file someone holds
// open; on Linux the process's open descriptors tell.
inline bool released(const std::filesystem::path& path) {
#ifdef _WIN32
    std::filesystem::path aside = path;
    aside += ".aside";
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    if (ec)
        return false;
    std::filesystem::rename(aside, path, ec);
    return !ec;
#else
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code link_ec;
        if (std::filesystem::read_symlink(fd.path(), link_ec) == path)
            return false;
    }
    return true;
#endif
}

} // namespace vuz::test
