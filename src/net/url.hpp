#pragma once
// Plain-HTTP addresses: split into their parts, and relative ones resolved against a base.
#include <cstdint>
#include <string>

namespace vuz::net {

struct HttpUrl {
    std::string host;
    uint16_t port = 80;
    std::string target; // path and query, always beginning with "/"
};

// Throws vuz::Error for an address that is not "http://host[:port][/path]".
HttpUrl parse_http_url(const std::string& url);

// `ref` unchanged when it carries a scheme; otherwise merged with `base` as browsers do
// ("/x" keeps scheme and host, "x" also the folder, "../" and "./" segments removed).
std::string resolve_url(const std::string& base, const std::string& ref);

} // namespace vuz::net
