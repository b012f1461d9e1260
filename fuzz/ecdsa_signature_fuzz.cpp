// libFuzzer target: the strict reader of DER ECDSA signatures. Any bytes give a signature or
// nothing, never a crash; what it accepts is exactly the one DER encoding of the r and s it
// returns (encoded again here and compared), so no second form of a signature gets through.
#include "platform/der/ecdsa_signature_der.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string der_integer(const unsigned char* value32) {
    std::size_t first = 0;
    while (first < 31 && value32[first] == 0)
        ++first;
    std::string bytes;
    if (value32[first] & 0x80)
        bytes += '\0';
    bytes.append(reinterpret_cast<const char*>(value32 + first), 32 - first);
    return std::string(1, '\x02') + static_cast<char>(bytes.size()) + bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto r_s = vuz::platform::read_der_ecdsa_p256_signature(input);
    if (!r_s)
        return 0;
    const std::string body = der_integer(r_s->data()) + der_integer(r_s->data() + 32);
    const std::string again = std::string(1, '\x30') + static_cast<char>(body.size()) + body;
    if (again != input)
        std::abort();
    return 0;
}
