// libFuzzer target: the Linux reader of the ERP's settings file. Any bytes give a value or
// the empty text, never a crash; the value is never longer than the file could make it.
#include "platform/posix/profile_text.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    for (const char* key : {"Servidor", "DataBase"}) {
        const auto value = vuz::platform::profile_value(file, "SISCONF", key);
        // At most 2047 characters of at most 4 bytes each.
        if (value.size() > 2047 * 4)
            std::abort();
    }
    return 0;
}
