#include "update/package_transfer.hpp"

#include "core/error.hpp"
#include "core/utf8_path.hpp"
#include "log/update_log.hpp"
#include "update/download_log.hpp"
#include "update/resume_record.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <system_error>

namespace vuz::update {

namespace {

// When the server gave no size, the figures report the bytes the transfer actually wrote,
// also when it broke off.
class WrittenSizeReport {
  public:
    WrittenSizeReport(UpdateEvents& events, std::string path)
        : events_(events), path_(std::move(path)) {}
    WrittenSizeReport(const WrittenSizeReport&) = delete;
    WrittenSizeReport& operator=(const WrittenSizeReport&) = delete;
    ~WrittenSizeReport() {
        std::error_code ec;
        const auto size = std::filesystem::file_size(utf8_path(path_), ec);
        if (ec)
            return;
        try {
            events_.bytes_written(size);
        } catch (...) {
            // Only the report is lost; the transfer's own outcome is what counts.
        }
    }

  private:
    UpdateEvents& events_;
    std::string path_;
};

// A transfer that passes `cap` leaves nothing behind: bytes a server sent beyond what it
// announced, or beyond any program's size, are no package to resume.
void get_at_most(net::FtpClient& ftpupdate, const std::string& name, const std::string& destination,
                 const std::string& record_path, int64_t offset, int64_t cap,
                 const std::string& refusal) {
    try {
        ftpupdate.Get(name, destination, offset, cap);
    } catch (const net::FtpFileTooLarge&) {
        std::error_code ignored;
        std::filesystem::remove(utf8_path(destination), ignored);
        remove_resume_record(record_path);
        throw Error(refusal);
    }
}

} // namespace

std::string readable_size(int64_t bytes) {
    if (bytes < 1024)
        return std::to_string(bytes) + " bytes";
    const char* units[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes) / 1024.0;
    size_t unit = 0;
    while (value >= 1024.0 && unit + 1 < std::size(units)) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    std::string out = text;
    for (char& c : out)
        if (c == '.')
            c = ',';
    return out;
}

void require_free_space(const std::string& destination, int64_t needed) {
    if (needed <= 0)
        return;
    // The folder with its separator: Wine answers for the drive's root when it has none.
    const auto folder = utf8_path(destination).parent_path() / "";
    std::error_code ec;
    const auto space = std::filesystem::space(folder, ec);
    if (ec) {
        log::record("Espaço livre em disco não verificado: " + ec.message());
        return;
    }
    const auto available = static_cast<int64_t>(
        std::min<uintmax_t>(space.available, static_cast<uintmax_t>(INT64_MAX)));
    if (needed > available)
        throw Error("Espaço insuficiente em disco para baixar a atualização: necessários " +
                    readable_size(needed) + ", livres " + readable_size(available) + " (" +
                    path_utf8(folder) + ").");
}

int64_t transfer_file(net::FtpClient& ftp, UpdateEvents& events, const std::string& name,
                      const std::string& noun, const std::string& destination, int64_t limit) {
    const std::string record_path = resume_record_path(destination);
    const int64_t size = ftp.Size(name);
    events.transfer_size(static_cast<uint32_t>(static_cast<uint64_t>(size)));
    DownloadLog::announced(size);
    if (size > limit)
        throw Error("Atualização cancelada: o servidor FTP anuncia o " + noun + " " + name +
                    " com " + readable_size(size) + ", mais que o limite de " +
                    readable_size(limit) + " de um pacote.");

    if (size < 0) {
        // Without a size nothing tells a partial file from a whole one: no resume.
        remove_resume_record(record_path);
        WrittenSizeReport report(events, destination);
        get_at_most(ftp, name, destination, record_path, 0, limit,
                    "Atualização cancelada: o " + noun + " " + name + " passa de " +
                        readable_size(limit) +
                        ", o limite de um pacote, e o servidor FTP não informou seu tamanho.");
    } else {
        const std::string modified = ftp.ModificationTime(name);
        std::error_code ec;
        const auto partial = std::filesystem::file_size(utf8_path(destination), ec);
        const int64_t offset =
            resume_offset(read_resume_record(record_path), ec ? 0 : static_cast<int64_t>(partial),
                          size, modified);
        require_free_space(destination, size - offset);
        write_resume_record(record_path, ResumeRecord{size, modified});
        get_at_most(ftp, name, destination, record_path, offset, size,
                    "Atualização cancelada: o servidor FTP enviou mais que os " +
                        std::to_string(size) + " bytes anunciados do " + noun + " " + name + ".");
        // The file is whole: nothing is left to resume.
        remove_resume_record(record_path);
    }
    return size;
}

} // namespace vuz::update
