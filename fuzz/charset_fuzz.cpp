// libFuzzer target: an HTTP body and its Content-Type through the charset decoding. The
// first line of the input is the Content-Type, the rest the body. Any bytes give text or
// vuz::Error, never a crash.
#include "core/error.hpp"
#include "net/charset.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t nl = input.find('\n');
    const std::string_view type = input.substr(0, nl == std::string_view::npos ? 0 : nl);
    const std::string_view body = nl == std::string_view::npos ? input : input.substr(nl + 1);
    for (std::optional<std::string_view> t :
         {std::optional<std::string_view>(type), std::optional<std::string_view>()}) {
        try {
            (void)vuz::net::decode_body(body, t);
        } catch (const vuz::Error&) {
        }
    }
    try {
        (void)vuz::net::charset_of(type);
    } catch (const vuz::Error&) {
    }
    return 0;
}
