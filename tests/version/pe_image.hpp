#pragma once
// A minimal PE32+ image with one resource section holding a version resource, laid out by
// hand so that tests can break each field the reader depends on.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vuz::test {

struct PeImage {
    // Offsets of the fields tests break.
    static constexpr size_t kPeOffsetField = 0x3C;
    static constexpr size_t kPeHeader = 0x40;
    static constexpr size_t kSectionCount = kPeHeader + 6;
    static constexpr size_t kResourceDirectoryRva = kPeHeader + 24 + 112 + 16;
    static constexpr size_t kSection = kPeHeader + 24 + 240;
    static constexpr size_t kSectionRawSize = kSection + 16;
    static constexpr size_t kResources = 0x200;
    static constexpr size_t kRootEntries = kResources + 14;
    static constexpr size_t kRootEntry = kResources + 16; // id, then offset
    static constexpr size_t kNameEntry = kResources + 0x18 + 16;
    static constexpr size_t kLanguageEntry = kResources + 0x30 + 16;
    static constexpr size_t kDataEntry = kResources + 0x48;    // rva, size
    static constexpr size_t kVersionBlock = kResources + 0x58; // length, value length, ...
    static constexpr size_t kFixedInfo = kVersionBlock + 40;   // signature, then the versions

    static std::vector<unsigned char> make(uint32_t file_ms, uint32_t file_ls, uint32_t product_ms,
                                           uint32_t product_ls);
};

void put16(std::vector<unsigned char>& bytes, size_t offset, uint16_t value);
void put32(std::vector<unsigned char>& bytes, size_t offset, uint32_t value);

} // namespace vuz::test
