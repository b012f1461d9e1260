#pragma once
// Limits of the HTTP client. The site's files are small texts: anything far beyond is a fault.
#include <chrono>
#include <cstdint>

namespace vuz::net {

inline constexpr auto http_connect_limit = std::chrono::seconds(120);
inline constexpr std::uint32_t http_header_limit = 64 * 1024;
inline constexpr std::uint64_t http_body_limit = 32 * 1024 * 1024;

} // namespace vuz::net
