#pragma once
// Turns a fetched body into UTF-8 text by the character set its Content-Type names.
#include <optional>
#include <string>
#include <string_view>

namespace vuz::net {

// `content_type` is the header's value, or nullopt when the reply has none.
// - a known charset parameter decides (utf-8 is checked and its faulty bytes become U+FFFD);
// - no charset: ISO-8859-1 for text types, us-ascii for the xml text types;
// - no content type, or a charset not known here: each byte becomes the character of its code.
std::string decode_body(std::string_view body, std::optional<std::string_view> content_type);

// The charset parameter of a Content-Type value, lower-cased, unquoted; empty when absent.
std::string charset_of(std::string_view content_type);

} // namespace vuz::net
