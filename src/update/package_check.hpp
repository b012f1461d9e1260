#pragma once
// The checks a downloaded package passes before anything irreversible happens: before the
// database is upgraded and before the swap script puts the package in the program's place.
#include "release/release_keys.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vuz::update {

struct PackageFacts {
    std::string path;                  // the package in TEMP
    std::string package_name;          // PackageName, as the messages show it
    int64_t reported_size = -1;        // SIZE's answer; negative when the server gave none
    int32_t published_version = 0;     // the version file's number; 0 when none is known
    std::optional<std::string> sha256; // 64 lower-case hex digits from the checksum file
    // Set when ReleaseKeys is: the package must then carry a signature by one of the keys and
    // exactly the published version, so that an older signed package replayed under the
    // current name is refused.
    const release::ReleaseKeys* keys = nullptr;
    std::optional<std::string> signature; // the .sig file's bytes, when there was one
    std::string signature_missing_reason; // why there was none
};

// Throws vuz::Error with a Portuguese message naming the check that failed: a size other
// than the one reported, no Windows program image, a version below the published one, or
// a SHA-256 other than the checksum file's; with keys, a signature that does not verify or a
// version other than the published one. The caller removes the package.
void verify_package(const PackageFacts& facts);

// The checksum file's digest: its first 64 hexadecimal digits, in any letter case, as
// sha256sum writes them, lower-cased; what follows them is ignored. Nothing when the text
// does not start with exactly 64 of them.
std::optional<std::string> parse_sha256_file(std::string_view text);

// "VOG.tmp.sha256": the name of the optional checksum file next to the package.
std::string checksum_file_name(const std::string& package_name);

} // namespace vuz::update
