/*
 * Reads the fixed version block of a file's version resource. It returns nothing when the file has
 * no such block or it cannot be read.
 */
#include "platform/file_version_info.hpp"

#include "platform/win32/wide_text.hpp"

#include <vector>
#include <windows.h>

namespace vuz::platform {

std::optional<FixedFileVersion> read_fixed_file_version(const std::string& path) {
    const std::wstring wide = win32::to_wide(path);
    DWORD handle = 0;
    // A size of zero means there is no version resource to read.
    const DWORD size = GetFileVersionInfoSizeW(wide.c_str(), &handle);
    if (size == 0)
        return std::nullopt;
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(wide.c_str(), 0, size, block.data()))
        return std::nullopt;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root query returns VS_FIXEDFILEINFO; a null result or one shorter than that struct is
    // refused rather than read past.
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed ||
        length < sizeof(VS_FIXEDFILEINFO))
        return std::nullopt;
    return FixedFileVersion{fixed->dwFileVersionMS, fixed->dwFileVersionLS,
                            fixed->dwProductVersionMS, fixed->dwProductVersionLS};
}

} // namespace vuz::platform
