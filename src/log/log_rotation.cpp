#include "log/log_rotation.hpp"

#include "core/utf8_path.hpp"
#include "platform/output_file.hpp"

#include <filesystem>
#include <system_error>

namespace vuz::log {

void rotate_if_larger(const std::string& path, std::uintmax_t limit) noexcept {
    try {
        // A link in the log's place is neither followed nor moved.
        if (platform::is_symbolic_link(path))
            return;
        std::error_code ec;
        const auto current = utf8_path(path);
        const auto size = std::filesystem::file_size(current, ec);
        if (ec || size <= limit)
            return;
        const auto older = utf8_path(path + ".1");
        std::filesystem::remove(older, ec);
        std::filesystem::rename(current, older, ec);
    } catch (...) {
        // Only the bound is lost.
    }
}

} // namespace vuz::log
