#include "platform/der/ecdsa_signature_der.hpp"

#include <algorithm>
#include <cstddef>

namespace vuz::platform {

namespace {

constexpr unsigned char kSequence = 0x30;
constexpr unsigned char kInteger = 0x02;

// The order n of the P-256 group. A valid r or s lies in 1..n-1; anything else is refused
// here, so that no adapter hands the system a value whose treatment is the system's choice
// (an r of n names the same point as an r of 0).
constexpr std::array<unsigned char, 32> kOrder{
    0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xBC, 0xE6, 0xFA, 0xAD, 0xA7, 0x17, 0x9E, 0x84, 0xF3, 0xB9, 0xCA, 0xC2, 0xFC, 0x63, 0x25, 0x51};

// Both big-endian and 32 bytes long, so the byte order compares the numbers.
bool in_group_range(const unsigned char* value) {
    const bool zero = std::all_of(value, value + 32, [](unsigned char b) { return b == 0; });
    return !zero && std::lexicographical_compare(value, value + 32, kOrder.begin(), kOrder.end());
}

// Reads one INTEGER at `at` into the 32 bytes at `out`; moves `at` past it.
bool read_integer(std::string_view der, std::size_t& at, unsigned char* out) {
    if (der.size() - at < 2 || static_cast<unsigned char>(der[at]) != kInteger)
        return false;
    const std::size_t length = static_cast<unsigned char>(der[at + 1]);
    at += 2;
    // A P-256 value takes at most 33 bytes (a leading zero before a high bit); longer lengths
    // would need the long form, which no such signature uses.
    if (length == 0 || length > 33 || der.size() - at < length)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data() + at);
    if (bytes[0] & 0x80)
        return false; // negative
    std::size_t skip = 0;
    if (bytes[0] == 0 && length > 1) {
        if (!(bytes[1] & 0x80))
            return false; // a leading zero DER does not allow
        skip = 1;
    }
    const std::size_t value = length - skip;
    if (value > 32)
        return false;
    for (std::size_t i = 0; i < 32; ++i)
        out[i] = i < 32 - value ? 0 : bytes[skip + i - (32 - value)];
    at += length;
    return true;
}

} // namespace

std::optional<std::array<unsigned char, 64>> read_der_ecdsa_p256_signature(std::string_view der) {
    if (der.size() < 2 || static_cast<unsigned char>(der[0]) != kSequence)
        return std::nullopt;
    const std::size_t length = static_cast<unsigned char>(der[1]);
    if (length >= 0x80 || length != der.size() - 2)
        return std::nullopt;
    std::array<unsigned char, 64> r_s{};
    std::size_t at = 2;
    if (!read_integer(der, at, r_s.data()) || !read_integer(der, at, r_s.data() + 32) ||
        at != der.size())
        return std::nullopt;
    if (!in_group_range(r_s.data()) || !in_group_range(r_s.data() + 32))
        return std::nullopt;
    return r_s;
}

} // namespace vuz::platform
