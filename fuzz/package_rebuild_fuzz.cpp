// libFuzzer target: a package rebuilt from a hostile zstd file. The first byte says whether the
// frame is a delta against a small installed program or a compressed package; the rest is the
// downloaded file. Any bytes give a rebuilt file within the cap or a vuz::Error, never a crash,
// another exception, or a file past the cap.
#include "core/error.hpp"
#include "update/package_rebuild.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int64_t kCap = 1 << 20;

struct Files {
    std::filesystem::path folder;
    std::string source, reference, destination;

    Files() {
        folder = std::filesystem::temp_directory_path() /
                 ("package_rebuild_fuzz." + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        source = (folder / "source").string();
        reference = (folder / "reference").string();
        destination = (folder / "destination").string();
        std::string program(4096, '\0');
        for (std::size_t i = 0; i < program.size(); ++i)
            program[i] = static_cast<char>(i * 7 + i / 251);
        std::ofstream(reference, std::ios::binary) << program;
    }
    ~Files() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Files files;
    if (size == 0)
        return 0;
    {
        std::ofstream out(files.source, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    const bool delta = data[0] & 1;
    try {
        vuz::update::rebuild_package(
            {files.source, delta ? files.reference : "", files.destination, kCap, {}});
    } catch (const vuz::Error&) {
    }
    if (std::filesystem::exists(files.destination) &&
        std::filesystem::file_size(files.destination) > static_cast<uintmax_t>(kCap))
        std::abort();
    return 0;
}
