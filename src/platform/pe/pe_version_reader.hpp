#pragma once
// Reads the fixed part of the version resource straight out of a PE file, so that builds
// without the Windows version functions know the versions of the Windows programs they
// manage. Every offset and size in the file is outside input: each read is bounds-checked,
// the resource tree is walked to its fixed depth only, and any inconsistency gives nothing.
#include "platform/file_version_info.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vuz::pe {

// Random access to the bytes of a file or of a buffer.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Copies n bytes at offset; false when they are not all there.
    virtual bool read(uint64_t offset, void* out, size_t n) const = 0;
};

std::optional<platform::FixedFileVersion> read_fixed_version(const ByteSource& source);
std::optional<platform::FixedFileVersion> read_fixed_version(std::span<const unsigned char> bytes);
// Reads only the few hundred bytes the walk needs, however large the file.
std::optional<platform::FixedFileVersion> read_fixed_version_of_file(const std::string& path);

} // namespace vuz::pe
