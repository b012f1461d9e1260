/*
 * Converts between UTF-8 and two single-byte code pages: code page 437 as the OEM page and
 * Windows-1252 as the ANSI page. convert decodes one code point at a time and maps each through a
 * per-page byte function. Any malformed sequence or unmappable character makes the whole
 * conversion give nothing. from_ansi_code_page goes the other way, and every byte yields some
 * UTF-8.
 */
#include "platform/ansi_code_page.hpp"

#include <array>
#include <cstdint>

namespace vuz::platform {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; 0 marks the five unassigned ones.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Code points below 0x80, and from 0xA0 to 0xFF, are their own byte, so U+00E9 becomes byte 0xE9.
// Other code points are searched in the table, and index i gives byte 0x80 + i. Zero entries are
// skipped so that the unassigned bytes never match.
std::optional<char> cp1252_byte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] != 0 && kHighControls[i] == c)
            return static_cast<char>(0x80 + i);
    return std::nullopt;
}

// Decodes one UTF-8 sequence at s[i], advancing i; nothing when malformed.
std::optional<char32_t> next_code_point(std::string_view s, std::size_t& i) {
    // The caller must ensure that i is inside s.
    auto b0 = static_cast<unsigned char>(s[i++]);
    if (b0 < 0x80)
        return b0;
    // The lead byte sets how many continuation bytes follow. Bytes 0x80 to 0xC1 are refused as
    // leads.
    int extra = b0 >= 0xF0 && b0 <= 0xF4 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC2 && b0 < 0xE0 ? 1 : -1;
    if (extra < 0 || i + extra > s.size())
        return std::nullopt;
    // The mask keeps the lead's payload bits: five bits for one continuation, four for two, and
    // three for three.
    char32_t c = b0 & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        auto b = static_cast<unsigned char>(s[i++]);
        if ((b & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, values above U+10FFFF and surrogates. Example: C3 A9 gives (0x03 <<
    // 6) | 0x29 = 0xE9, which is at least 0x80, so it is accepted.
    if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    return c;
}

// Code page 437 bytes 0x80 to 0xFF, the OEM code page Wine gives cmd.exe by default.
constexpr std::array<char32_t, 128> kOem437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

std::optional<char> cp437_byte(char32_t c) {
    if (c < 0x80)
        return static_cast<char>(c);
    // Only bytes from 0x80 up come from the table. A code point the table lacks fails the whole
    // conversion.
    for (std::size_t i = 0; i < kOem437High.size(); ++i)
        if (kOem437High[i] == c)
            return static_cast<char>(0x80 + i);
    return std::nullopt;
}

template <class ToByte> std::optional<std::string> convert(std::string_view utf8, ToByte to_byte) {
    std::string out;
    // Each code point becomes one byte, so the output is never longer than the input.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        auto c = next_code_point(utf8, i);
        if (!c)
            return std::nullopt;
        auto b = to_byte(*c);
        if (!b)
            return std::nullopt;
        out += *b;
    }
    return out;
}

} // namespace

std::optional<std::string> to_oem_code_page(std::string_view utf8) {
    return convert(utf8, cp437_byte);
}

std::optional<std::string> to_ansi_code_page(std::string_view utf8) {
    return convert(utf8, cp1252_byte);
}

std::string from_ansi_code_page(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        char32_t c = b;
        // Bytes with a table entry take that entry. The five unassigned bytes, and all others,
        // keep their own value as the code point.
        if (b >= 0x80 && b < 0xA0 && kHighControls[b - 0x80] != 0)
            c = kHighControls[b - 0x80];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace vuz::platform
