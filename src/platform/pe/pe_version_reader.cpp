/*
 * Walks a PE image through any ByteSource to the fixed version words in its version resource.
 * Image::open checks the MZ and PE signatures. It then finds the resource directory's address in
 * the optional header and copies the section table so that addresses can be turned into file
 * offsets. fixed_version descends type, name and language directories to a data entry, and
 * parse_version_block checks the VS_VERSIONINFO header. SpanSource and FileSource give the same
 * bounds-checked reads over a buffer or a file.
 */
#include "platform/pe/pe_version_reader.hpp"

#include "core/utf8_path.hpp"

#include <array>
#include <cstring>
#include <fstream>

namespace vuz::pe {
namespace {

// The first three constants are values the PE format defines. kNameIsStringFlag and
// kSubdirectoryFlag are the high bit of an entry's name field and of its offset field.
constexpr uint32_t kVersionType = 16; // RT_VERSION
constexpr uint32_t kVersionName = 1;  // VS_VERSION_INFO
constexpr uint32_t kFixedSignature = 0xFEEF04BD;
constexpr uint32_t kSubdirectoryFlag = 0x80000000;
constexpr uint32_t kNameIsStringFlag = 0x80000000;
constexpr size_t kFixedInfoSize = 52;
// sections_ is sized by this constant, so open must reject larger counts before filling it.
constexpr uint16_t kMaxSections = 96; // the loader's own limit

uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Fields follow the section header's own layout: VirtualSize at +8, VirtualAddress at +12,
// SizeOfRawData at +16 and PointerToRawData at +20.
struct Section {
    uint32_t virtual_address;
    uint32_t virtual_size;
    uint32_t raw_size;
    uint32_t raw_offset;
};

// Holds a reference to the source, so the source must outlive the Image. open must succeed before
// fixed_version is called, because that call depends on resource_base_ and the section table.
class Image {
  public:
    explicit Image(const ByteSource& source) : source_(source) {}

    bool read(uint64_t offset, void* out, size_t n) const { return source_.read(offset, out, n); }

    bool read16(uint64_t offset, uint16_t& value) const {
        unsigned char b[2];
        if (!read(offset, b, 2))
            return false;
        value = le16(b);
        return true;
    }
    bool read32(uint64_t offset, uint32_t& value) const {
        unsigned char b[4];
        if (!read(offset, b, 4))
            return false;
        value = le32(b);
        return true;
    }

    // Locates the resource directory and the sections that map addresses to file offsets.
    bool open() {
        uint16_t mz = 0;
        uint32_t pe_offset = 0;
        if (!read16(0, mz) || mz != 0x5A4D || !read32(0x3C, pe_offset))
            return false;
        uint32_t signature = 0;
        if (!read32(pe_offset, signature) || signature != 0x00004550)
            return false;
        // The COFF header starts after the four signature bytes. NumberOfSections is at +2,
        // SizeOfOptionalHeader at +16, and the optional header at +20.
        const uint64_t coff = uint64_t{pe_offset} + 4;
        uint16_t section_count = 0, optional_size = 0, magic = 0;
        if (!read16(coff + 2, section_count) || !read16(coff + 16, optional_size))
            return false;
        const uint64_t optional = coff + 20;
        if (!read16(optional, magic))
            return false;
        // NumberOfRvaAndSizes sits at 92 in a PE32 optional header (magic 0x10B) and at 108 in
        // PE32+ (0x20B).
        uint64_t count_field = 0;
        if (magic == 0x10B)
            count_field = 92;
        else if (magic == 0x20B)
            count_field = 108;
        else
            return false;
        uint32_t directory_count = 0;
        // The resource directory is index 2, so at least three directories must exist.
        if (!read32(optional + count_field, directory_count) || directory_count <= 2)
            return false;
        // Skip the count and two eight-byte directories. For PE32 this gives 92 + 4 + 16 = 112,
        // and the whole entry must end at 120 or less within the optional header.
        const uint64_t resource_entry = count_field + 4 + 2 * 8;
        if (resource_entry + 8 > optional_size)
            return false;
        if (!read32(optional + resource_entry, resource_rva_) || resource_rva_ == 0)
            return false;
        if (section_count == 0 || section_count > kMaxSections)
            return false;
        // The section table follows the optional header at its declared size, not a size assumed
        // from the magic.
        const uint64_t table = optional + optional_size;
        for (uint16_t i = 0; i < section_count; ++i) {
            unsigned char raw[40];
            if (!read(table + uint64_t{i} * 40, raw, sizeof raw))
                return false;
            sections_[i] = Section{le32(raw + 12), le32(raw + 8), le32(raw + 16), le32(raw + 20)};
        }
        section_count_ = section_count;
        // Requires at least the 16-byte root directory header to lie in file data.
        return to_file_offset(resource_rva_, 16, resource_base_);
    }

    // Only bytes that the file itself holds count; n bytes must fit in one section.
    bool to_file_offset(uint32_t rva, uint64_t n, uint64_t& offset) const {
        // Sections are tried in table order, and the first one whose raw data covers rva through
        // rva + n wins. Example: rva 0x3010 with a section at 0x3000, raw size 0x200 and raw
        // offset 0x1400 gives file offset 0x1410.
        for (size_t i = 0; i < section_count_; ++i) {
            const Section& s = sections_[i];
            if (rva < s.virtual_address)
                continue;
            const uint64_t delta = uint64_t{rva} - s.virtual_address;
            if (delta + n <= s.raw_size) {
                offset = uint64_t{s.raw_offset} + delta;
                return true;
            }
        }
        return false;
    }

    // Finds in the directory at dir_offset (relative to the resource base) the entry with
    // the numeric id, or the first entry when id is empty. Returns its raw offset field.
    bool find_entry(uint32_t dir_offset, std::optional<uint32_t> id, uint32_t& target) const {
        const uint64_t dir = resource_base_ + dir_offset;
        uint16_t named = 0, ids = 0;
        // A resource directory header is 16 bytes, with its named-entry count at 12 and its
        // id-entry count at 14. Eight-byte entries follow.
        if (!read16(dir + 12, named) || !read16(dir + 14, ids))
            return false;
        const uint64_t first = dir + 16;
        // Both counts are 16-bit, so the sum fits in 32 bits and the loop stays bounded at 131070
        // entries.
        const uint32_t total = uint32_t{named} + ids;
        for (uint32_t i = 0; i < total; ++i) {
            uint32_t name = 0, offset = 0;
            if (!read32(first + uint64_t{i} * 8, name) ||
                !read32(first + uint64_t{i} * 8 + 4, offset))
                return false;
            // Entries with a string name never match a numeric id. With no id given, the first
            // entry is taken, whatever language it has.
            if (!id || (!(name & kNameIsStringFlag) && name == *id)) {
                target = offset;
                return true;
            }
        }
        return false;
    }

    std::optional<platform::FixedFileVersion> fixed_version() const {
        // Type, name, language: three levels of directories, then a data entry.
        uint32_t entry = 0;
        // The first two levels must point to subdirectories, and the third must point to a data
        // entry, which has the high bit clear.
        if (!find_entry(0, kVersionType, entry) || !(entry & kSubdirectoryFlag))
            return std::nullopt;
        if (!find_entry(entry & ~kSubdirectoryFlag, kVersionName, entry) ||
            !(entry & kSubdirectoryFlag))
            return std::nullopt;
        if (!find_entry(entry & ~kSubdirectoryFlag, std::nullopt, entry) ||
            (entry & kSubdirectoryFlag))
            return std::nullopt;
        uint32_t data_rva = 0, data_size = 0;
        // A data entry's offset is relative to the resource base. It holds the data's address and
        // size.
        const uint64_t data_entry = resource_base_ + entry;
        if (!read32(data_entry, data_rva) || !read32(data_entry + 4, data_size))
            return std::nullopt;
        uint64_t block = 0;
        // The whole resource must lie inside one section's file data.
        if (!to_file_offset(data_rva, data_size, block))
            return std::nullopt;
        return parse_version_block(block, data_size);
    }

  private:
    // VS_VERSIONINFO: length, value length, type, the key "VS_VERSION_INFO" in UTF-16,
    // padding to four bytes, then VS_FIXEDFILEINFO.
    std::optional<platform::FixedFileVersion> parse_version_block(uint64_t block,
                                                                  uint32_t data_size) const {
        static constexpr char16_t kKey[] = u"VS_VERSION_INFO";
        constexpr size_t key_bytes = sizeof kKey; // with its closing zero
        // The key is 15 UTF-16 units plus a zero, which is 32 bytes. 6 + 32 = 38, rounded up to a
        // multiple of four gives 40. That makes raw 40 + 52 = 92 bytes.
        constexpr size_t value_offset = (6 + key_bytes + 3) & ~size_t{3};
        std::array<unsigned char, value_offset + kFixedInfoSize> raw{};
        if (data_size < raw.size() || !read(block, raw.data(), raw.size()))
            return std::nullopt;
        const uint16_t length = le16(raw.data());
        const uint16_t value_length = le16(raw.data() + 2);
        // The declared length must cover those 92 bytes yet stay within the resource. The value
        // must be at least a full VS_FIXEDFILEINFO.
        if (length < raw.size() || length > data_size || value_length < kFixedInfoSize)
            return std::nullopt;
        // The comparison includes the closing zero, so a longer key with this prefix is refused.
        for (size_t i = 0; i < key_bytes / 2; ++i)
            if (le16(raw.data() + 6 + 2 * i) != static_cast<uint16_t>(kKey[i]))
                return std::nullopt;
        const unsigned char* fixed = raw.data() + value_offset;
        if (le32(fixed) != kFixedSignature)
            return std::nullopt;
        // Words at 8, 12, 16 and 20 are the file version's high and low halves, then the product
        // version's high and low halves.
        return platform::FixedFileVersion{le32(fixed + 8), le32(fixed + 12), le32(fixed + 16),
                                          le32(fixed + 20)};
    }

    const ByteSource& source_;
    uint32_t resource_rva_ = 0;
    uint64_t resource_base_ = 0;
    std::array<Section, kMaxSections> sections_{};
    size_t section_count_ = 0;
};

class SpanSource : public ByteSource {
  public:
    explicit SpanSource(std::span<const unsigned char> bytes) : bytes_(bytes) {}
    uint64_t size() const override { return bytes_.size(); }
    bool read(uint64_t offset, void* out, size_t n) const override {
        // Checks offset first so that size - offset cannot wrap. This keeps offset + n from
        // overflowing.
        if (offset > bytes_.size() || n > bytes_.size() - offset)
            return false;
        std::memcpy(out, bytes_.data() + offset, n);
        return true;
    }

  private:
    std::span<const unsigned char> bytes_;
};

class FileSource : public ByteSource {
  public:
    // The size is measured once by seeking to the end. If tellg fails, the size is zero and every
    // read is refused.
    explicit FileSource(const std::string& path) : file_(utf8_path(path), std::ios::binary) {
        if (file_) {
            file_.seekg(0, std::ios::end);
            const auto end = file_.tellg();
            size_ = end < 0 ? 0 : static_cast<uint64_t>(end);
        }
    }
    bool is_open() const { return static_cast<bool>(file_); }
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, void* out, size_t n) const override {
        if (offset > size_ || n > size_ - offset)
            return false;
        // A failed or short earlier read leaves the stream in a failed state, which would stop
        // this seek. Clearing it lets each read start fresh.
        file_.clear();
        file_.seekg(static_cast<std::streamoff>(offset));
        file_.read(static_cast<char*>(out), static_cast<std::streamsize>(n));
        // gcount confirms that every requested byte arrived.
        return file_.gcount() == static_cast<std::streamsize>(n);
    }

  private:
    // Mutable because reads move the stream position inside const read.
    mutable std::ifstream file_;
    uint64_t size_ = 0;
};

} // namespace

// Gives nothing when the image does not open or the version walk fails at any step.
std::optional<platform::FixedFileVersion> read_fixed_version(const ByteSource& source) {
    Image image(source);
    if (!image.open())
        return std::nullopt;
    return image.fixed_version();
}

std::optional<platform::FixedFileVersion> read_fixed_version(std::span<const unsigned char> bytes) {
    // The temporary SpanSource lives until the call returns, which covers the Image's reference to
    // it.
    return read_fixed_version(SpanSource(bytes));
}

std::optional<platform::FixedFileVersion> read_fixed_version_of_file(const std::string& path) {
    FileSource source(path);
    // A file that cannot be opened gives nothing, the same result as a file that is not a PE
    // image.
    if (!source.is_open())
        return std::nullopt;
    return read_fixed_version(source);
}

} // namespace vuz::pe
