#pragma once
// The smaller forms of a package the updater may download instead of it: "P.zst", the package
// compressed with zstd, and "P.N.zstpatch", the package as a zstd frame made against the
// program of version number N as it is installed (zstd's "patch from" mode). Each is one frame
// with its content size in the header, signed like every published file.
#include "publish/signing_key.hpp"
#include "publish/zstd_frames.hpp"
#include "release/release_keys.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vuz::net {
class FtpClient;
}

namespace vuz::publish {

struct PreviousProgram {
    std::string path;
    std::string version_text;
    int32_t number = 0; // as the updater computes it for the installed program: 1.0.0.5 -> 1005
};

// The programs given with --previous. Throws vuz::Error, before anything is written, for a file
// that is not a Windows program with a file version, and for two of the same version number:
// the updater asks for a patch by that number alone.
std::vector<PreviousProgram> read_previous_programs(const std::vector<std::string>& paths);

std::string compressed_name(const std::string& package);            // "VOG.tmp.zst"
std::string patch_name(const std::string& package, int32_t number); // "VOG.tmp.1005.zstpatch"
// N of "PACKAGE.N.zstpatch"; nothing for any other name.
std::optional<int32_t> patch_number(const std::string& package, const std::string& name);

// "412.331 bytes, 1,1% do pacote".
std::string size_share(uint64_t size, uint64_t package_size);

struct CompressedFile {
    std::string name, path;
    std::optional<int32_t> number;        // the previous program's, for a patch
    std::optional<std::string> signature; // as fetched by verify; nothing when missing
};

struct PublishedCompressed {
    std::vector<CompressedFile> files;
    std::vector<std::string> removed; // names of an earlier release's patches taken away
};

// Release: writes "P.zst" and one patch per previous program beside the package in `ftp`,
// each signed and then read back and checked as a download would be; removes the patches (and
// their .sig) of an earlier release that no previous program given now names, since they would
// rebuild another package.
PublishedCompressed publish_compressed(const SigningKey& key, const release::ReleaseKeys& keys,
                                       const std::filesystem::path& ftp, const std::string& package,
                                       const std::vector<PreviousProgram>& previous);

// The files written and removed, then each file's size as a share of the package's.
void print_compressed(std::FILE* out, const std::string& package_path,
                      const PublishedCompressed& published);

// Verify: downloads every "P.zst" and "P.N.zstpatch" the FTP folder lists, with its .sig, into
// `folder`. The session stays open.
std::vector<CompressedFile> fetch_compressed(net::FtpClient& ftp, const std::string& package,
                                             int64_t package_size,
                                             const std::filesystem::path& folder);

// Verify: each fetched file's signature, and its bytes decompressed against the package (a
// patch whose previous program was not given is skipped, with a note on `out`). Throws at the
// first that fails.
void check_compressed(const release::ReleaseKeys& keys, const std::vector<CompressedFile>& files,
                      const std::string& package_path, const std::vector<PreviousProgram>& previous,
                      std::FILE* out);

} // namespace vuz::publish
