#include "net/charset.hpp"

#include "core/text.hpp"

namespace vuz::net {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view strip(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Keeps well-formed UTF-8 as it is; each faulty sequence becomes U+FFFD.
std::string checked_utf8(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        auto b = static_cast<unsigned char>(in[i]);
        size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        bool ok = len != 0 && i + len <= in.size();
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (size_t k = 1; ok && k < len; ++k) {
            auto cb = static_cast<unsigned char>(in[i + k]);
            ok = (cb & 0xC0) == 0x80;
            c = (c << 6) | (cb & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are faults too.
        if (ok && ((len == 2 && c < 0x80) || (len == 3 && c < 0x800) || (len == 4 && c < 0x10000) ||
                   (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF))
            ok = false;
        if (ok) {
            out.append(in.substr(i, len));
            i += len;
        } else {
            append_utf8(out, 0xFFFD);
            ++i;
        }
    }
    return out;
}

std::string ascii(std::string_view in) {
    std::string out(in);
    for (char& c : out)
        if (static_cast<unsigned char>(c) >= 0x80)
            c = '?';
    return out;
}

// Code points of windows-1252 for the bytes 0x80 to 0x9F (0 where the code page has none).
constexpr char16_t cp1252_high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::string windows1252(std::string_view in) {
    std::string out;
    out.reserve(in.size() + in.size() / 4);
    for (char ch : in) {
        auto b = static_cast<unsigned char>(ch);
        char32_t c = b;
        if (b >= 0x80 && b <= 0x9F && cp1252_high[b - 0x80] != 0)
            c = cp1252_high[b - 0x80];
        append_utf8(out, c);
    }
    return out;
}

bool is_xml_text(std::string_view media) {
    return media == "text/xml" || media == "text/xml-external-parsed-entity" ||
           (media.starts_with("text/") && media.ends_with("+xml"));
}

} // namespace

std::string charset_of(std::string_view content_type) {
    size_t pos = content_type.find(';');
    while (pos != std::string_view::npos) {
        content_type.remove_prefix(pos + 1);
        pos = content_type.find(';');
        std::string_view param = strip(content_type.substr(0, pos));
        size_t eq = param.find('=');
        if (eq == std::string_view::npos || lower(strip(param.substr(0, eq))) != "charset")
            continue;
        std::string_view value = strip(param.substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return lower(value);
    }
    return {};
}

std::string decode_body(std::string_view body, std::optional<std::string_view> content_type) {
    // A UTF-8 byte-order mark (as Windows editors save a file) is never content. As browsers
    // do, it also outweighs the charset the server declares: a site serving text/plain
    // without one would otherwise turn it into three letters before line 1.
    constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";
    if (body.starts_with(utf8_bom))
        return checked_utf8(body.substr(utf8_bom.size()));
    if (!content_type)
        return latin1_to_utf8(body);
    std::string media = lower(strip(content_type->substr(0, content_type->find(';'))));
    std::string cs = charset_of(*content_type);
    if (cs.empty()) {
        if (is_xml_text(media))
            cs = "us-ascii";
        else
            cs = "iso-8859-1";
    }
    if (cs == "utf-8" || cs == "utf8")
        return checked_utf8(body);
    if (cs == "us-ascii" || cs == "ascii" || cs == "ansi_x3.4-1968")
        return ascii(body);
    if (cs == "windows-1252" || cs == "cp1252")
        return windows1252(body);
    // ISO-8859-1 and every character set not known here: one byte, one character.
    return latin1_to_utf8(body);
}

} // namespace vuz::net
