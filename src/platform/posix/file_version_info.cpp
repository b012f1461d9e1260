#include "platform/file_version_info.hpp"

#include "program_version.hpp"
#include "platform/pe/pe_version_reader.hpp"

#include <sys/stat.h>

namespace vuz::platform {

namespace {

// The Linux program is an ELF file, which has no version resource. Asked for its own file
// (the self-check reads it), it answers with the version the Windows program's resource
// carries, which the build generates, so that the self-check works the same on both.
bool is_running_program(const std::string& path) {
    struct stat file {
    }, self{};
    return ::stat(path.c_str(), &file) == 0 && ::stat("/proc/self/exe", &self) == 0 &&
           file.st_dev == self.st_dev && file.st_ino == self.st_ino;
}

constexpr uint32_t word(uint32_t high, uint32_t low) {
    return high << 16 | low;
}

} // namespace

// No system service reads Windows version resources here; our own PE reader does.
std::optional<FixedFileVersion> read_fixed_file_version(const std::string& path) {
    if (auto version = pe::read_fixed_version_of_file(path))
        return version;
    if (!is_running_program(path))
        return std::nullopt;
    using program_version::kFile;
    using program_version::kProduct;
    return FixedFileVersion{word(kFile[0], kFile[1]), word(kFile[2], kFile[3]),
                            word(kProduct[0], kProduct[1]), word(kProduct[2], kProduct[3])};
}

} // namespace vuz::platform
