// libFuzzer target: any bytes at all must give a version or nothing, never a crash, a hang
// or a read outside the input.
#include "platform/pe/pe_version_reader.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)vuz::pe::read_fixed_version(std::span<const unsigned char>(data, size));
    return 0;
}
