#include "version/version_number.hpp"

#include "core/error.hpp"

#include <string>

namespace vuz {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool is_hex_prefix(std::string_view rest) {
    if (rest.empty())
        return false;
    if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')
        return true;
    return rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X');
}

// Reads at most eight significant hex digits; the value is a 32-bit two's-complement number.
bool read_hex(std::string_view digits, bool negative, int32_t& out) {
    if (digits.empty())
        return false;
    uint32_t value = 0;
    int significant = 0;
    for (char c : digits) {
        const int d = hex_digit(c);
        if (d < 0)
            return false;
        // Leading zeros are not significant, so "000000000F" is accepted while nine digits
        // starting with a nonzero one are refused.
        if (significant > 0 || d != 0)
            ++significant;
        if (significant > 8)
            return false;
        value = (value << 4) | static_cast<uint32_t>(d);
    }
    if (negative)
        value = 0u - value; // wraps like the two's-complement negation it stands for
    out = static_cast<int32_t>(value);
    return true;
}

bool read_decimal(std::string_view digits, bool negative, int32_t& out) {
    if (digits.empty())
        return false;
    // The negative limit is one larger because -2147483648 fits in int32 but 2147483648 does not.
    // So "-2147483648" passes and "2147483648" is refused.
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        if (value > limit) // stop early so long texts cannot overflow the accumulator
            return false;
    }
    out = static_cast<int32_t>(negative ? -value : value);
    return true;
}

} // namespace

int32_t StrToInt(std::string_view text) {
    std::string_view rest = text;
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    int32_t value = 0;
    bool ok = false;
    if (is_hex_prefix(rest)) {
        // The "0x" or "0X" prefix drops two characters; "$", "x" or "X" drops one. A "0" followed
        // by a digit takes the decimal path, since is_hex_prefix needs an x after the zero.
        rest.remove_prefix(rest[0] == '0' ? 2 : 1);
        ok = read_hex(rest, negative, value);
    } else {
        ok = read_decimal(rest, negative, value);
    }
    // The error carries the whole original text, leading blanks and sign included.
    if (!ok)
        throw ConvertError(std::string(text));
    return value;
}

int32_t VersionNumber(std::string_view version_text) {
    std::string digits;
    digits.reserve(version_text.size());
    for (char c : version_text)
        if (c != '.')
            digits += c;
    return StrToInt(digits);
}

} // namespace vuz
