/*
 * String helpers that work on bytes with no locale: upper-casing of ASCII letters only, trimming
 * of control bytes and blanks, conversion between ISO-8859-1 and UTF-8, and splitting at line
 * ends, either of a whole text or of text that arrives in pieces.
 */
#include "core/text.hpp"

namespace vuz {

std::string upper_az(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string trim_ctl(std::string_view s) {
    // The unsigned cast keeps bytes from 0x80 up, such as UTF-8 lead bytes, from reading as
    // negative and being trimmed as control characters.
    auto is_ctl = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    size_t b = 0, e = s.size();
    while (b < e && is_ctl(s[b]))
        ++b;
    while (e > b && is_ctl(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

// The code point's range picks the sequence length; U+00E9 gives 0xC0|(0xE9>>6) = C3, then
// 0x80|0x29 = A9.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string latin1_to_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            // A Latin-1 byte is below 0x100, so two UTF-8 bytes always suffice: 0xE7 becomes C3
            // A7.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string utf8_to_latin1(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += s[i++];
            continue;
        }
        // The sequence length comes from the lead byte; a stray continuation byte counts as length
        // 1 and becomes '?'.
        size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        bool whole = len > 1 && i + len <= s.size();
        for (size_t k = 1; whole && k < len; ++k)
            whole = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        // Only two-byte sequences can hold U+0080 to U+00FF: C3 A7 gives 0xE7, while C5 93 gives
        // '?'. A broken sequence advances just one byte, so its remaining bytes are examined
        // again.
        if (whole && len == 2) {
            unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
            out += cp <= 0xFF ? static_cast<char>(cp) : '?';
        } else {
            out += '?';
        }
        i += whole ? len : 1;
    }
    return out;
}

namespace {

std::string_view without_cr(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

} // namespace

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Stopping at the text's end means a final LF adds no empty line, while "a\n\nb" still gives
    // "a", "", "b".
    while (start < text.size()) {
        const size_t eol = text.find('\n', start);
        const size_t end = eol == std::string_view::npos ? text.size() : eol;
        lines.emplace_back(without_cr(text.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

std::optional<std::string> take_line(std::string& pending) {
    const size_t eol = pending.find('\n');
    if (eol == std::string::npos)
        return std::nullopt;
    std::string line(without_cr(std::string_view(pending).substr(0, eol)));
    // The line and its LF leave pending; when no LF has arrived, pending stays untouched for the
    // next piece.
    pending.erase(0, eol + 1);
    return line;
}

std::vector<std::string> split_crlf(std::string_view text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // The piece after the last CR LF is always added, so "a\r\n" gives "a" and "".
    for (;;) {
        const size_t crlf = text.find("\r\n", start);
        if (crlf == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, crlf - start));
        start = crlf + 2;
    }
}

} // namespace vuz
