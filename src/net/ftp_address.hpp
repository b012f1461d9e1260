#pragma once
// The small texts of FTP commands and replies that carry numbers.
#include <array>
#include <cstdint>
#include <string>

namespace vuz::net {

// "h1,h2,h3,h4,p1,p2" for PORT.
std::string port_argument(const std::array<unsigned char, 4>& address, uint16_t port);

// The port of a 227 reply's "(h1,h2,h3,h4,p1,p2)"; throws vuz::Error when it has none.
uint16_t parse_pasv_port(const std::string& reply_text);

// The size in a 213 reply's text, or -1 when the text is not a plain non-negative number.
int64_t parse_size(const std::string& reply_text);

} // namespace vuz::net
