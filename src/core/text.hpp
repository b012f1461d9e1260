#pragma once
// Text is UTF-8 inside the program. These are the few text rules every subsystem shares.
#include <optional>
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

// Appends the UTF-8 bytes of the code point `c` (at most U+10FFFF) to `out`.
void append_utf8(std::string& out, char32_t c);

// UTF-8 to ISO-8859-1; a character ISO-8859-1 cannot hold, or a malformed sequence, becomes '?'.
std::string utf8_to_latin1(std::string_view s);

// Line ends. Files and replies from servers end their lines with CR LF or a bare LF; a line
// never keeps its end. The window's memos are stricter: only CR LF breaks a memo line.

// The lines of `text` broken at LF, a CR right before the LF dropped with it. A text that ends
// with a line end has no empty line after it; the empty text has no lines.
std::vector<std::string> split_lines(std::string_view text);

// For text arriving in pieces: removes the first complete line from `pending` and returns it
// without its end (as split_lines); nothing while no LF has arrived.
std::optional<std::string> take_line(std::string& pending);

// `text` broken at CR LF only (a lone CR or LF stays inside its line). There is always at least
// one piece: what follows the last CR LF, the empty text included.
std::vector<std::string> split_crlf(std::string_view text);

} // namespace vuz
