#pragma once
// Base64 (RFC 4648, the standard alphabet with "=" padding), as `base64 -w0` writes it. It
// carries the release keys in the settings; strict, so that a mistyped key is refused rather
// than read as other bytes.
#include <optional>
#include <string>
#include <string_view>

namespace vuz {

std::string base64_encode(std::string_view bytes);

// Nothing when `text` is not exactly such an encoding: a character outside the alphabet
// (blanks and line breaks included), a length not a multiple of 4, misplaced padding, or
// padding bits that are not zero.
std::optional<std::string> base64_decode(std::string_view text);

} // namespace vuz
