#pragma once
// Limits of the HTTP client. The site's files are small texts: anything far beyond is a fault.
#include <chrono>
#include <cstdint>

namespace vuz::net {

inline constexpr auto http_connect_limit = std::chrono::seconds(120);
inline constexpr std::uint32_t http_header_limit = 64 * 1024;
// A body of no announced purpose; each file of the site has its own, smaller cap.
inline constexpr std::uint64_t http_body_limit = 32 * 1024 * 1024;
// A version file holds a number, a tag and a few lines of news.
inline constexpr std::uint64_t http_version_file_limit = 16 * 1024;
// A database script: statements for one version of the ERP.
inline constexpr std::uint64_t http_script_limit = 8 * 1024 * 1024;
// A whole fetch, from the name lookup to the last byte: a server that drips its reply must
// not hold the window for longer than a user waits.
inline constexpr auto http_fetch_limit = std::chrono::seconds(60);

} // namespace vuz::net
