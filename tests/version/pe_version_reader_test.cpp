/*
 * Tests the PE version reader against images from PeImage::make: a good image, files on disk,
 * every truncation and a list of single-field corruptions. Each corruption is a Fault applied to a
 * fresh good image, and BrokenFile expects the reader to give nothing for it, which text_of turns
 * into the empty string.
 */
#include "support/temp_dir.hpp"
#include "version/file_version.hpp"
#include "version/pe_image.hpp"
#include "platform/pe/pe_version_reader.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace vuz;
using vuz::test::PeImage;

namespace {

// A reader that finds no version gives the empty string here, so the tests compare text only.
std::string text_of(const std::vector<unsigned char>& bytes) {
    const auto version = pe::read_fixed_version(std::span<const unsigned char>(bytes));
    return version ? version_text(*version) : std::string();
}

std::vector<unsigned char> good_image() {
    // The product version differs from the file version, so a reader taking the wrong words would
    // print 9.9.9.9.
    return PeImage::make(0x00010002, 0x00030004, 0x00090009, 0x00090009);
}

TEST(PeVersionReader, ReadsTheFileVersionNotTheProductVersion) {
    const auto version = pe::read_fixed_version(std::span<const unsigned char>(good_image()));
    ASSERT_TRUE(version);
    EXPECT_EQ(version_text(*version), "1.2.3.4");
    EXPECT_EQ(version->ProductVersionMS, 0x00090009u);
}

TEST(PeVersionReader, ReadsAFileOnDiskLikeItsBytes) {
    test::TempDir dir;
    // Each 32-bit word splits into two 16-bit parts, so all-ones words give the largest text.
    const auto bytes = PeImage::make(0xFFFFFFFF, 0xFFFFFFFF, 0, 0);
    const auto path = dir.write("big.exe", std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(versaoarquivo(path.string()), "65535.65535.65535.65535");
    EXPECT_EQ(versaoarquivo((dir.path() / "missing.exe").string()), "");
    // Missing files and folders must give the empty text rather than throw.
    EXPECT_EQ(versaoarquivo(dir.path().string()), ""); // a folder
}

TEST(PeVersionReader, EveryTruncationGivesNothingOrTheWholeVersion) {
    const auto bytes = good_image();
    // kFixedInfo is 640, so needed is 692: shorter cuts must give nothing, and every cut from 692
    // on must give the whole version, even though the section's raw data is declared to run to
    // 1024.
    const size_t needed = PeImage::kFixedInfo + 52; // the whole fixed part
    for (size_t length = 0; length < bytes.size(); ++length) {
        const std::vector<unsigned char> cut(bytes.begin(),
                                             bytes.begin() + static_cast<long>(length));
        EXPECT_EQ(text_of(cut), length < needed ? "" : "1.2.3.4") << "length " << length;
    }
}

struct Fault {
    const char* name;
    // Changes a good image in place; name also becomes the test's name.
    std::function<void(std::vector<unsigned char>&)> apply;
};

void PrintTo(const Fault& fault, std::ostream* out) {
    *out << fault.name;
}

class BrokenFile : public testing::TestWithParam<Fault> {};

TEST_P(BrokenFile, GivesTheEmptyText) {
    auto bytes = good_image();
    GetParam().apply(bytes);
    EXPECT_EQ(text_of(bytes), "");
}

using Bytes = std::vector<unsigned char>;
// The name generator uses each Fault's name, so names must stay unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenFile,
    testing::Values(
        Fault{"empty", [](Bytes& b) { b.clear(); }},
        Fault{"text_file",
              [](Bytes& b) {
                  // Starts with MZ but ends long before the PE offset field at 0x3C.
                  b.assign({'M', 'Z', ' ', 'o', 'l', 'a'});
              }},
        Fault{"no_pe_signature", [](Bytes& b) { b[PeImage::kPeHeader] = 'N'; }},
        Fault{"pe_header_beyond_the_end",
              [](Bytes& b) { test::put32(b, PeImage::kPeOffsetField, 0xFFFFFFF0); }},
        Fault{"unknown_optional_header",
              [](Bytes& b) { test::put16(b, PeImage::kPeHeader + 24, 0x1234); }},
        Fault{"no_sections", [](Bytes& b) { test::put16(b, PeImage::kSectionCount, 0); }},
        Fault{"absurd_section_count",
              [](Bytes& b) { test::put16(b, PeImage::kSectionCount, 0xFFFF); }},
        Fault{"resources_outside_every_section",
              [](Bytes& b) { test::put32(b, PeImage::kResourceDirectoryRva, 0x7FFFF000); }},
        Fault{"section_data_beyond_the_end",
              [](Bytes& b) { test::put32(b, PeImage::kSection + 20, 0xFFFFFE00); }},
        Fault{"absurd_entry_count",
              [](Bytes& b) {
                  // With the first entry no longer type 16, a reader looking for the version type
                  // has to go on to the entries past the end.
                  test::put16(b, PeImage::kRootEntries, 0xFFFF); // the table runs past the end
                  test::put32(b, PeImage::kRootEntry, 3);
              }},
        Fault{"no_version_type", [](Bytes& b) { test::put32(b, PeImage::kRootEntry, 3); }},
        Fault{"version_named_by_a_string",
              [](Bytes& b) { test::put32(b, PeImage::kNameEntry, 0x80000000u | 0x100); }},
        Fault{"type_directory_points_to_itself",
              [](Bytes& b) { test::put32(b, PeImage::kRootEntry + 4, 0x80000000u); }},
        Fault{"language_directory_loops",
              [](Bytes& b) { test::put32(b, PeImage::kLanguageEntry + 4, 0x80000000u | 0x30); }},
        Fault{"directory_offset_beyond_the_end",
              [](Bytes& b) { test::put32(b, PeImage::kNameEntry + 4, 0xFFFFFFFF); }},
        Fault{"absurd_data_size",
              [](Bytes& b) { test::put32(b, PeImage::kDataEntry + 4, 0xFFFFFFFF); }},
        Fault{"data_size_too_small", [](Bytes& b) { test::put32(b, PeImage::kDataEntry + 4, 40); }},
        Fault{"block_longer_than_its_data",
              [](Bytes& b) { test::put16(b, PeImage::kVersionBlock, 0xFFFF); }},
        Fault{"no_fixed_part", [](Bytes& b) { test::put16(b, PeImage::kVersionBlock + 2, 0); }},
        Fault{"wrong_key", [](Bytes& b) { b[PeImage::kVersionBlock + 6] = 'X'; }},
        Fault{"wrong_signature",
              [](Bytes& b) { test::put32(b, PeImage::kFixedInfo, 0xFEEF04BE); }}),
    [](const testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

} // namespace
