#pragma once
// zstd frames as the publisher writes them and the updater takes them: one frame, level 19,
// the long window, the content size in the header; a patch is made against the previous
// program as its prefix ("patch from").
#include <cstdint>
#include <optional>
#include <string>

namespace vuz::publish {

// The windows the updater accepts: 2^27 bytes for "P.zst"; for a patch, what covers the
// reference and the package together, if more, up to 2^31.
inline constexpr int kCompressedWindowLog = 27;
inline constexpr int kPatchWindowLogLimit = 31;

// The smallest window (log2, at least 10) that covers `bytes`.
int window_log_covering(uint64_t bytes);
// The largest window a frame may ask for: see kCompressedWindowLog.
int window_log_limit(std::optional<uint64_t> reference_size, uint64_t content_size);

// Writes `destination`: `source` as one zstd frame at level 19 with the long window, made
// against `reference` (the previous program's bytes, whole in memory) when given. The source is
// read in pieces. Throws vuz::Error; a file half written is removed.
void compress_file(const std::string& source, const std::string& destination,
                   const std::string* reference = nullptr);

// Throws release::refusal(name, ...) unless the file at `path` is one zstd frame, within the
// window limit, that decompresses (against `reference` for a patch) to exactly the bytes of
// `package_path`. Reads both in pieces.
void check_decompresses_to(const std::string& name, const std::string& path,
                           const std::string& package_path, const std::string* reference = nullptr);

// "412.331": a count of bytes as the publisher's lines show it.
std::string grouped_count(uint64_t value);

} // namespace vuz::publish
