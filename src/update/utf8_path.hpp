#pragma once
// Paths are UTF-8 text inside the program; std::filesystem must not read them in the
// system's 8-bit code page.
#include <filesystem>
#include <string>

namespace vuz::update {

inline std::filesystem::path utf8_path(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

} // namespace vuz::update
