#include "update/package_checksum.hpp"

#include "core/error.hpp"
#include "update/package_check.hpp"
#include "update/utf8_path.hpp"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace vuz::update {

namespace {

// Removes the scratch file however the fetch ends.
class ScratchFile {
  public:
    explicit ScratchFile(std::string path) : path_(std::move(path)) {}
    ~ScratchFile() {
        std::error_code ignored;
        std::filesystem::remove(utf8_path(path_), ignored);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

  private:
    std::string path_;
};

} // namespace

std::optional<std::string> fetch_package_checksum(net::FtpClient& ftpupdate,
                                                  const std::string& package_name,
                                                  const std::string& scratch_path) {
    const std::string name = checksum_file_name(package_name);
    ScratchFile scratch(scratch_path);
    try {
        ftpupdate.Get(name, scratch_path);
    } catch (const net::FtpReplyError& e) {
        if (e.code == 550)
            return std::nullopt;
        throw;
    }
    // Only the start counts; a bounded read keeps a huge file from filling memory.
    std::string head(128, '\0');
    std::ifstream in(utf8_path(scratch_path), std::ios::binary);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    auto digest = parse_sha256_file(head);
    if (!digest)
        throw Error("Atualização cancelada: o arquivo " + name +
                    " não traz uma soma SHA-256 válida.");
    return digest;
}

} // namespace vuz::update
