/*
 * Finds one key's value in the bytes of an INI-style file, following the system profile reader's
 * rules. profile_value first settles the encoding from any byte-order mark and converts UTF-16 to
 * UTF-8. It then walks the text line by line: a bracketed line opens or ends a section, and inside
 * the wanted section the first line whose name matches the key gives the value. The helpers trim
 * blanks, cut at a NUL, compare names with ASCII case folding, check UTF-8, drop enclosing quotes
 * and limit the length.
 */
#include "platform/posix/profile_text.hpp"

#include "core/text.hpp"
#include "platform/ansi_code_page.hpp"

#include <cstdint>

namespace vuz::platform {
namespace {

constexpr size_t kMaxValueChars = 2047; // the system reader's buffer of 2048, less the NUL

// The system reader's blanks include the old end-of-file mark, Ctrl+Z.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\x1a';
}

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Names and values are C strings to the system reader: a NUL ends them.
std::string_view up_to_nul(std::string_view s) {
    return s.substr(0, s.find('\0'));
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters fold; other bytes compare as they are.
        auto fold = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

bool valid_utf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte sets the number of continuation bytes: 110xxxxx one, 1110xxxx two,
        // 11110xxx three; 9 marks a byte that cannot lead.
        size_t extra = c < 0x80         ? 0
                       : (c >> 5) == 6  ? 1
                       : (c >> 4) == 14 ? 2
                       : (c >> 3) == 30 ? 3
                                        : 9;
        // All continuation bytes must lie inside s: a two-extra lead at i = 5 in a string of size
        // 7 needs byte 7, and 5 + 2 >= 7 rejects it.
        if (extra == 9 || (extra && i + extra >= s.size()))
            return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2)
                return false;
        i += extra + 1;
    }
    return true;
}

// UTF-16 after its mark to UTF-8; a lone surrogate becomes U+FFFD, an odd last byte is
// dropped.
std::string utf16_to_utf8(std::string_view bytes, bool big_endian) {
    auto unit = [&](size_t i) -> char32_t {
        // big_endian swaps which byte of each pair is the high one: bytes 41 00 read little-endian
        // give U+0041.
        auto lo = static_cast<unsigned char>(bytes[i + (big_endian ? 1 : 0)]);
        auto hi = static_cast<unsigned char>(bytes[i + (big_endian ? 0 : 1)]);
        return static_cast<char32_t>(hi << 8 | lo);
    };
    std::string out;
    out.reserve(bytes.size());
    // Clearing the low bit drops an odd last byte: 7 bytes give n = 6.
    const size_t n = bytes.size() & ~size_t{1};
    for (size_t i = 0; i < n; i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 2 < n && unit(i + 2) >= 0xDC00 &&
            unit(i + 2) < 0xE000) {
            // A high surrogate followed by a low one joins into one code point: D83D DE00 gives
            // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        append_utf8(out, c);
    }
    return out;
}

std::string cut_chars(std::string value) {
    size_t chars = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        if ((static_cast<unsigned char>(value[i]) >> 6) == 2)
            continue; // continuation byte
        // Only lead bytes are counted, so each character counts once; the cut falls at the 2048th
        // character's lead byte, so 2047 whole characters are kept.
        if (chars++ == kMaxValueChars)
            return value.substr(0, i);
    }
    return value;
}

std::string_view unquote(std::string_view v) {
    // Only a matching pair is dropped: "abc' keeps both quotes, and a lone quote of size 1 stays.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

// The line from `pos` to the next CR or LF, moving `pos` past it.
std::string_view next_line(std::string_view text, size_t& pos) {
    const size_t end = text.find_first_of("\r\n", pos);
    const size_t stop = end == std::string_view::npos ? text.size() : end;
    std::string_view line = text.substr(pos, stop - pos);
    // pos moves one byte past the CR or LF, so CR LF yields an empty line between them, which
    // matches no section and no non-empty key.
    pos = end == std::string_view::npos ? text.size() : end + 1;
    return line;
}

} // namespace

std::string profile_value(std::string_view file_bytes, std::string_view section,
                          std::string_view key) {
    std::string decoded;
    std::string_view text = file_bytes;
    bool ansi = false;
    // A UTF-8 mark is just skipped; the text after it is used as it stands.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    } else if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF") {
        // FE FF marks big-endian; the first byte tells the two marks apart.
        decoded = utf16_to_utf8(text.substr(2), text[0] == '\xFE');
        text = decoded;
    } else {
        ansi = true;
    }

    // Only the first section of the name counts; a later one of the same name is not read.
    bool in_section = false;
    bool section_seen = false;
    for (size_t pos = 0; pos < text.size();) {
        std::string_view line = trim_blanks(next_line(text, pos));
        // The last ']' closes the name, so "[a]b]" names the section "a]b".
        const size_t close = line.rfind(']');
        if (!line.empty() && line.front() == '[' && close != std::string_view::npos && close > 0) {
            // The wanted section ended before the key was found.
            if (in_section)
                return {};
            const auto name = trim_blanks(up_to_nul(line.substr(1, close - 1)));
            // A second section with the wanted name is not entered, since section_seen stays true.
            in_section = !section_seen && same_name(name, section);
            section_seen = section_seen || in_section;
            continue;
        }
        if (!in_section)
            continue;
        const size_t eq = line.find('=');
        // With no '=', substr(0, npos) takes the whole line as the name.
        if (!same_name(trim_blanks(up_to_nul(line.substr(0, eq))), key))
            continue;
        if (eq == std::string_view::npos)
            return {}; // the key stands without a value
        // Blanks are trimmed before the NUL cut and the quotes dropped after it, so blanks inside
        // the quotes are kept.
        const auto value = unquote(up_to_nul(trim_blanks(line.substr(eq + 1))));
        // Valid UTF-8 is kept even in an unmarked file; any other bytes are converted from the
        // ANSI code page.
        if (ansi && !valid_utf8(value))
            return cut_chars(from_ansi_code_page(value));
        return cut_chars(std::string(value));
    }
    return {};
}

} // namespace vuz::platform
