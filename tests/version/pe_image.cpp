/*
 * Builds in memory a 1024-byte PE32+ image whose one section holds a resource tree leading to a
 * version resource with the caller's four version words. make writes every field through put16 and
 * put32 into a zeroed buffer, at the offsets PeImage names, so tests can overwrite the same places
 * afterwards.
 */
#include "version/pe_image.hpp"

#include <cstring>

namespace vuz::test {

void put16(std::vector<unsigned char>& bytes, size_t offset, uint16_t value) {
    bytes[offset] = static_cast<unsigned char>(value);
    bytes[offset + 1] = static_cast<unsigned char>(value >> 8);
}

// Little-endian, low half first: 0x00010002 is stored as 02 00 01 00.
void put32(std::vector<unsigned char>& bytes, size_t offset, uint32_t value) {
    put16(bytes, offset, static_cast<uint16_t>(value));
    put16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

std::vector<unsigned char> PeImage::make(uint32_t file_ms, uint32_t file_ls, uint32_t product_ms,
                                         uint32_t product_ls) {
    std::vector<unsigned char> b(0x400, 0);
    b[0] = 'M';
    b[1] = 'Z';
    put32(b, kPeOffsetField, kPeHeader);
    std::memcpy(&b[kPeHeader], "PE\0\0", 4);
    const size_t coff = kPeHeader + 4;
    put16(b, coff, 0x8664);    // x86-64
    put16(b, coff + 2, 1);     // one section
    put16(b, coff + 16, 240);  // size of the optional header
    put16(b, coff + 18, 0x22); // executable, large-address aware
    const size_t opt = coff + 20;
    put16(b, opt, 0x20B);       // PE32+
    put32(b, opt + 16, 0x1000); // entry point (never run: the file is only read)
    put32(b, opt + 24, 0x40000000);
    put32(b, opt + 28, 0x1); // image base 0x140000000
    put32(b, opt + 32, 0x1000);
    put32(b, opt + 36, 0x200);
    put16(b, opt + 40, 6);      // operating system 6.0
    put16(b, opt + 48, 6);      // subsystem 6.0
    put32(b, opt + 56, 0x2000); // size of image
    put32(b, opt + 60, 0x200);  // size of headers
    put16(b, opt + 68, 2);      // GUI
    put32(b, opt + 72, 0x100000);
    put32(b, opt + 80, 0x1000);
    put32(b, opt + 88, 0x100000);
    put32(b, opt + 96, 0x1000);
    put32(b, opt + 108, 16); // data directories
    put32(b, kResourceDirectoryRva, 0x1000);
    put32(b, kResourceDirectoryRva + 4, 0x58 + 92);
    std::memcpy(&b[kSection], ".rsrc", 5);
    put32(b, kSection + 8, 0x58 + 92); // virtual size
    // File offset 0x200 maps to RVA 0x1000, so the data entry's RVA 0x1058 below lands on
    // kVersionBlock.
    put32(b, kSection + 12, 0x1000);   // virtual address
    put32(b, kSectionRawSize, 0x200);
    put32(b, kSection + 20, kResources);
    put32(b, kSection + 36, 0x40000040); // initialised data, readable

    // Type 16 (version) -> name 1 -> language 0x416 -> data.
    put16(b, kRootEntries, 1);
    // Each directory is a 16-byte header with its entry count at offset 14, then 8-byte entries;
    // entry offsets count from the section start, and the high bit marks an offset that leads to
    // another directory.
    put32(b, kRootEntry, 16);
    put32(b, kRootEntry + 4, 0x80000000u | 0x18);
    put16(b, kResources + 0x18 + 14, 1);
    put32(b, kNameEntry, 1);
    put32(b, kNameEntry + 4, 0x80000000u | 0x30);
    put16(b, kResources + 0x30 + 14, 1);
    put32(b, kLanguageEntry, 0x416);
    put32(b, kLanguageEntry + 4, 0x48);
    put32(b, kDataEntry, 0x1000 + 0x58);
    put32(b, kDataEntry + 4, 92);

    // 92 = 6 header bytes, 32 bytes of key with its ending zero, 2 bytes of padding and the
    // 52-byte fixed part at kFixedInfo.
    put16(b, kVersionBlock, 92);
    put16(b, kVersionBlock + 2, 52);
    const char16_t key[] = u"VS_VERSION_INFO";
    // sizeof key / 2 is 16, so the zero unit that ends the key is written too.
    for (size_t i = 0; i < sizeof key / 2; ++i)
        put16(b, kVersionBlock + 6 + 2 * i, static_cast<uint16_t>(key[i]));
    put32(b, kFixedInfo, 0xFEEF04BD);
    put32(b, kFixedInfo + 4, 0x10000);
    put32(b, kFixedInfo + 8, file_ms);
    put32(b, kFixedInfo + 12, file_ls);
    put32(b, kFixedInfo + 16, product_ms);
    put32(b, kFixedInfo + 20, product_ls);
    put32(b, kFixedInfo + 24, 0x3F);
    put32(b, kFixedInfo + 32, 0x40004); // VOS_NT_WINDOWS32
    put32(b, kFixedInfo + 36, 1);       // VFT_APP
    return b;
}

} // namespace vuz::test
