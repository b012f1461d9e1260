#pragma once
// Text is UTF-8 inside the program. These are the few text rules every subsystem shares.
#include <string>
#include <string_view>
#include <vector>

namespace vuz {

// Only the letters a to z become A to Z; accented letters and all other bytes stay.
std::string upper_az(std::string_view s);

// Removes the characters with codes 0 to 32 from both ends.
std::string trim_ctl(std::string_view s);

// Each byte becomes the character of the same code (ISO-8859-1 to UTF-8).
std::string latin1_to_utf8(std::string_view s);

// UTF-8 to ISO-8859-1; a character ISO-8859-1 cannot hold, or a malformed sequence, becomes '?'.
std::string utf8_to_latin1(std::string_view s);

// `text` broken at CR LF only (a lone CR or LF stays inside its line), as the window's memos
// break their lines. There is always at least one piece: what follows the last CR LF, the
// empty text included.
std::vector<std::string> split_crlf(std::string_view text);

} // namespace vuz
