/*
 * Reads the machine field of a PE file and turns it into a Portuguese phrase for messages. The DOS
 * header's little-endian word at 0x3C gives the offset of the "PE\0\0" signature. The two bytes
 * right after the signature hold the machine, low byte first, so 0x64 0x86 reads as 0x8664 and is
 * described as "de 64 bits".
 */
#include "platform/pe/pe_machine.hpp"

#include "core/utf8_path.hpp"

#include <cstdio>
#include <fstream>

namespace vuz::pe {

std::optional<uint16_t> read_machine_of_file(const std::string& path) {
    std::ifstream in(utf8_path(path), std::ios::binary);
    unsigned char dos[0x40] = {};
    if (!in.read(reinterpret_cast<char*>(dos), sizeof dos) || dos[0] != 'M' || dos[1] != 'Z')
        return std::nullopt;
    // Little-endian assembly of bytes 0x3C to 0x3F, so bytes 80 00 00 00 give offset 0x80.
    const uint32_t pe_offset = static_cast<uint32_t>(dos[0x3C]) | (uint32_t{dos[0x3D]} << 8) |
                               (uint32_t{dos[0x3E]} << 16) | (uint32_t{dos[0x3F]} << 24);
    unsigned char header[6] = {};
    // An offset past the end makes the seek or the six-byte read fail, which gives nothing.
    if (!in.seekg(pe_offset) || !in.read(reinterpret_cast<char*>(header), sizeof header))
        return std::nullopt;
    if (header[0] != 'P' || header[1] != 'E' || header[2] != 0 || header[3] != 0)
        return std::nullopt;
    return static_cast<uint16_t>(header[4] | (header[5] << 8));
}

std::string machine_description(uint16_t machine) {
    switch (machine) {
    case kMachineI386:
        return "de 32 bits";
    case kMachineAmd64:
    case kMachineArm64:
        return "de 64 bits";
    default: {
        char text[32];
        // Any other machine is shown as four uppercase hex digits, zero-padded, which fits easily
        // in the 32 bytes.
        std::snprintf(text, sizeof text, "para a máquina 0x%04X", machine);
        return text;
    }
    }
}

} // namespace vuz::pe
