/*
 * Logs one download as a scope around the transfer. The constructor writes the server, account,
 * package and destination, and hooks the FTP client's reply event so that the first lines of each
 * reply reach the log. The destructor unhooks that event and writes the outcome. The outcome is
 * judged by whether an exception is leaving the scope, compared with the count taken at
 * construction, so the object must live on the stack around the transfer. The size the server
 * announced is logged separately through announced.
 */
#include "update/download_log.hpp"

#include "core/utf8_path.hpp"
#include "log/update_log.hpp"

#include <exception>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <system_error>
#include <vector>

namespace vuz::update {

// exceptions_ keeps the number of exceptions already in flight, so that the destructor counts only
// the ones thrown after construction.
DownloadLog::DownloadLog(const Settings& settings, const RunContext& ctx,
                         const std::string& destination, net::FtpClient& ftpupdate)
    : destination_(destination), ftpupdate_(ftpupdate), started_(std::chrono::steady_clock::now()),
      exceptions_(std::uncaught_exceptions()) {
    // The account's name helps support; its password never comes near the log.
    log::record("Download: servidor FTP " + settings.FtpHost + ":" +
                std::to_string(settings.FtpPort) + ", usuário " + settings.FtpUser + ", arquivo " +
                ctx.PackageName + " para " + destination);
    // A reply of many lines is a server's banner or a hostile one: its start tells which.
    ftpupdate_.OnReply = [](const std::vector<std::string>& lines) {
        for (size_t i = 0; i < lines.size() && i < kLoggedReplyLines; ++i)
            log::record("FTP: " + lines[i]);
        if (lines.size() > kLoggedReplyLines)
            log::record("FTP: ... " + std::to_string(lines.size()) + " linhas ao todo");
    };
}

DownloadLog::~DownloadLog() {
    // Unhooked first, so that replies after this scope ends no longer go through this log's
    // handler.
    ftpupdate_.OnReply = nullptr;
    try {
        // For example, 0 at construction and 1 now reports a failure, whatever code in the scope
        // threw.
        const bool failed = std::uncaught_exceptions() > exceptions_;
        std::error_code ec;
        // The error-code form never throws: a missing file reports 0 bytes and no speed.
        const auto size = std::filesystem::file_size(utf8_path(destination_), ec);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        std::ostringstream text;
        text << (failed ? "Download falhou: " : "Download concluído: ") << (ec ? 0 : size)
             << " bytes gravados em " << std::fixed << std::setprecision(1) << seconds << " s";
        // For example, 2097152 bytes in 4.0 s gives 2048 KiB / 4.0 = 512 KiB/s; a zero time leaves
        // the speed out rather than divide by it.
        if (!ec && seconds > 0)
            text << " (" << static_cast<double>(size) / 1024.0 / seconds << " KiB/s)";
        log::record(text.str());
    } catch (...) {
        // Only the line is lost.
    }
}

void DownloadLog::announced(int64_t size) {
    log::record(size < 0 ? std::string("Tamanho anunciado: nenhum")
                         : "Tamanho anunciado: " + std::to_string(size) + " bytes");
}

} // namespace vuz::update
