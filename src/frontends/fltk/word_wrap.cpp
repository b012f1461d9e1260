/*
 * Splits one line into byte ranges no wider than `width`, measuring one UTF-8 character at a time
 * with the caller's measure. A row ends at its last blank when one lies past the row's start, and
 * otherwise at the character that overflows. The blanks after a break start no row.
 */
#include "frontends/fltk/word_wrap.hpp"

namespace vuz::fltk {
namespace {

// The length comes from the lead byte alone; a stray continuation byte counts as one byte, so the
// scan always advances.
size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

} // namespace

std::vector<Row> WrapLine(std::string_view line, double width, const CharWidth& char_width) {
    std::vector<Row> rows;
    size_t start = 0;
    while (start < line.size()) {
        double used = 0;
        size_t pos = start;
        size_t last_blank = std::string_view::npos;
        while (pos < line.size()) {
            size_t n = Utf8Length(static_cast<unsigned char>(line[pos]));
            // A sequence cut short by the end of the line is measured with the bytes that remain.
            if (pos + n > line.size())
                n = line.size() - pos;
            double w = char_width(line, pos, n);
            // The pos > start test puts at least one character in every row, so a character wider
            // than `width` still advances the scan.
            if (used + w > width && pos > start)
                break;
            if (line[pos] == ' ')
                last_blank = pos;
            used += w;
            pos += n;
        }
        if (pos >= line.size()) {
            rows.push_back({start, line.size()});
            break;
        }
        size_t end = pos;
        // With 1-unit characters and width 2, "ab cd" overflows at the blank at index 2, so row
        // one is "ab", the blank is skipped and "cd" follows.
        if (line[pos] == ' ') {
            last_blank = pos;
        }
        // A blank at the row's very start would give an empty row, so the row is cut mid-word at
        // pos instead.
        if (last_blank != std::string_view::npos && last_blank > start)
            end = last_blank;
        rows.push_back({start, end});
        // The blanks at a break belong to no row, as in the system's edit control.
        start = end;
        while (start < line.size() && line[start] == ' ')
            ++start;
    }
    // An empty line yields the single row {0, 0}, which is drawn and counted as one blank row.
    if (rows.empty())
        rows.push_back({0, 0});
    return rows;
}

} // namespace vuz::fltk
