#include "platform/profile_reader.hpp"

#include "core/text.hpp"

#include <fstream>
#include <string_view>

namespace vuz::platform {
namespace {

constexpr size_t kMaxValueChars = 2047; // the system reader's buffer of 2048, less the NUL

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

// The ERP writes its file in the Windows code page; a file already in UTF-8 stays as it is.
bool valid_utf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t extra = c < 0x80         ? 0
                       : (c >> 5) == 6  ? 1
                       : (c >> 4) == 14 ? 2
                       : (c >> 3) == 30 ? 3
                                        : 9;
        if (extra == 9 || (extra && i + extra >= s.size()))
            return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2)
                return false;
        i += extra + 1;
    }
    return true;
}

std::string cut_chars(std::string value) {
    size_t chars = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        if ((static_cast<unsigned char>(value[i]) >> 6) == 2)
            continue; // continuation byte
        if (chars++ == kMaxValueChars)
            return value.substr(0, i);
    }
    return value;
}

std::string unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

} // namespace

std::string read_profile_string(const std::string& path, const std::string& section,
                                const std::string& key) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    bool in_section = false;
    bool first_line = true;
    std::string line;
    while (std::getline(in, line)) {
        std::string_view l = line;
        if (first_line && l.substr(0, 3) == "\xEF\xBB\xBF")
            l.remove_prefix(3);
        first_line = false;
        l = trim_blanks(l);
        if (!l.empty() && l.front() == '[') {
            auto close = l.find(']');
            auto name = l.substr(1, close == std::string_view::npos ? l.npos : close - 1);
            in_section = same_name(trim_blanks(name), section);
            continue;
        }
        if (!in_section)
            continue;
        auto eq = l.find('=');
        if (eq == std::string_view::npos || !same_name(trim_blanks(l.substr(0, eq)), key))
            continue;
        std::string value = unquote(trim_blanks(l.substr(eq + 1)));
        if (!valid_utf8(value))
            value = latin1_to_utf8(value);
        return cut_chars(std::move(value));
    }
    return {};
}

} // namespace vuz::platform
