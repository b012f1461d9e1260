#pragma once
// The machine a PE file is built for, read from its file header: what tells a user why a
// DLL of the right name will not load. The file is outside input; any inconsistency gives
// nothing.
#include <cstdint>
#include <optional>
#include <string>

namespace vuz::pe {

constexpr uint16_t kMachineI386 = 0x014C;
constexpr uint16_t kMachineAmd64 = 0x8664;
constexpr uint16_t kMachineArm64 = 0xAA64;

// The COFF machine field, or nothing when the file is not a PE image.
std::optional<uint16_t> read_machine_of_file(const std::string& path);

// "de 32 bits", "de 64 bits", or "para a máquina 0x01C4" for any other.
std::string machine_description(uint16_t machine);

} // namespace vuz::pe
