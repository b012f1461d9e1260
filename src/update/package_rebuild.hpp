#pragma once
// A package rebuilt from a smaller file published beside it: the package compressed into one
// zstd frame, or a zstd "patch from" frame whose reference is the installed program. What
// comes out is only a candidate: the caller checks it as it checks a downloaded package.
#include "net/pump.hpp"

#include <cstdint>
#include <string>

namespace vuz::update {

// The largest window a compressed package may ask of the decoder (128 MiB).
inline constexpr int kCompressedWindowLogMax = 27;
// No frame may ask more than this (2 GiB), a delta included.
inline constexpr int kPatchWindowLogMax = 31;

// The largest window log a frame may ask: kCompressedWindowLogMax without a reference; with
// one, enough for the reference and the package side by side (never below
// kCompressedWindowLogMax, never above kPatchWindowLogMax).
int window_log_limit(int64_t reference_size, int64_t package_size);

struct RebuildInput {
    std::string source;      // the downloaded .zst or .zstpatch
    std::string reference;   // the installed program for a delta; empty for a compressed package
    std::string destination; // truncated, then written
    int64_t output_cap = 0;  // the most the rebuilt package may have
    net::Pump pump;          // the window's turn, at least every 100 ms of work
};

// Expands the one frame of `source` into `destination`, in pieces, and returns the SHA-256 of
// what it wrote (64 lower-case hexadecimal digits). Before a byte is decoded the frame header
// must name a plain frame, no dictionary, a window within window_log_limit and a content
// size (when given) within the cap; the output stops at the cap, and the file must end with
// its frame. Throws vuz::Error saying what was refused; `destination` may then hold a part.
std::string rebuild_package(const RebuildInput& input);

} // namespace vuz::update
