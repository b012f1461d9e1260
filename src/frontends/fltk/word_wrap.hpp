#pragma once
// Breaks one line of text into the rows a memo shows at a given width: at blanks where it
// can, inside a word that is wider than the whole row. The same routine draws the memos and
// counts their rows, so the message dialog's height always fits what it shows.
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace vuz::fltk {

struct Row {
    size_t begin, end; // byte offsets into the line
};

// `char_width(text, offset, length)` gives the width of one UTF-8 character.
using CharWidth = std::function<double(std::string_view text, size_t offset, size_t length)>;

// One row at least, even for an empty line. Linear in the line's length.
std::vector<Row> WrapLine(std::string_view line, double width, const CharWidth& char_width);

} // namespace vuz::fltk
