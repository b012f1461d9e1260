#pragma once
// Keeps the log bounded: one older generation beside the current file.
#include <cstdint>
#include <string>

namespace vuz::log {

inline constexpr std::uintmax_t kRotationSize = 1024 * 1024;

// When the file at `path` is larger than `limit` bytes, renames it to `path` + ".1",
// replacing an older one. Never throws: a log that cannot be rotated is written on.
void rotate_if_larger(const std::string& path, std::uintmax_t limit = kRotationSize) noexcept;

} // namespace vuz::log
