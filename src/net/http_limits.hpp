#pragma once
// Limits of the HTTP client. The site's files are small texts: anything far beyond is a fault.
#include <chrono>
#include <cstdint>

namespace vuz::net {

inline constexpr auto http_connect_limit = std::chrono::seconds(120);
// No byte for this long while a reply is awaited: the server is taken as gone, so that a site
// that accepts and never answers cannot hold the program forever.
inline constexpr auto http_idle_limit = std::chrono::seconds(60);
inline constexpr std::uint32_t http_header_limit = 64 * 1024;
inline constexpr std::uint64_t http_body_limit = 32 * 1024 * 1024;

} // namespace vuz::net
