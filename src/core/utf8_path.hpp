#pragma once
// Paths travel as UTF-8 text; the file system wants its own path type, which on Windows
// would otherwise read a narrow string in the ANSI code page.
#include <filesystem>
#include <string>
#include <string_view>

namespace vuz {

inline std::filesystem::path utf8_path(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string path_utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace vuz
