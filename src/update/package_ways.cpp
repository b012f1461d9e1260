/*
 * Names the smaller ways to a package, formats their log lines and tries them in turn. A delta
 * from the installed version comes first when there is one, then the compressed package. Each
 * way's file is signature-checked when keys exist, transferred under the package's cap, and
 * rebuilt beside the destination. It replaces the destination only when its size and SHA-256 match
 * the package. Any failure moves on to the next way, and a null result sends the caller to the
 * whole package.
 */
#include "update/package_ways.hpp"

#include "core/error.hpp"
#include "core/utf8_path.hpp"
#include "log/update_log.hpp"
#include "release/signed_file.hpp"
#include "update/download_log.hpp"
#include "update/grouped_number.hpp"
#include "update/package_check.hpp"
#include "update/package_rebuild.hpp"
#include "update/package_signature.hpp"
#include "update/package_transfer.hpp"
#include "update/resume_record.hpp"
#include "update/update_session.hpp"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

namespace vuz::update {

namespace {

// Negative sizes are shown as 0.
std::string dotted(int64_t n) {
    return group_thousands(static_cast<uint64_t>(std::max<int64_t>(n, 0)), ".");
}

void remove_quietly(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(utf8_path(path), ignored);
}

} // namespace

// Without a checksum no way is offered, since nothing could confirm the rebuild. For example,
// "app.exe" at version 12 gives "app.exe.12.zstpatch", then "app.exe.zst". Version 0 or below
// gives only the compressed way.
std::vector<WayFile> smaller_ways(const std::string& package_name, int32_t local_version,
                                  bool has_checksum) {
    std::vector<WayFile> ways;
    if (!has_checksum)
        return ways;
    if (local_version > 0)
        ways.push_back(
            {PackageWay::Delta, package_name + "." + std::to_string(local_version) + ".zstpatch"});
    ways.push_back({PackageWay::Compressed, package_name + ".zst"});
    return ways;
}

// Whole, and any value outside the cases, is named as the whole package.
std::string way_name(PackageWay way, int32_t local_version) {
    switch (way) {
    case PackageWay::Delta:
        return "Pacote por diferença da versão " + std::to_string(local_version);
    case PackageWay::Compressed:
        return "Pacote comprimido";
    case PackageWay::Whole:
        break;
    }
    return "Pacote inteiro";
}

// For example, a delta that moved 1000 bytes of a 5000-byte package reads as the way's name, then
// the 1000 bytes "em vez de" the 5000. A whole package has no comparison, only a note when its
// size was not announced.
std::string way_line(PackageWay way, int32_t local_version, int64_t moved, int64_t package_size) {
    const std::string of_package =
        package_size >= 0 ? dotted(package_size) : "um pacote de tamanho não anunciado";
    if (way == PackageWay::Whole)
        return way_name(way, local_version) + ": " + dotted(moved) + " bytes" +
               (package_size >= 0 ? "" : " (tamanho não anunciado)");
    return way_name(way, local_version) + ": " + dotted(moved) + " bytes em vez de " + of_package;
}

std::optional<int64_t> UpdateSession::fetch_smaller_package(const RunContext& ctx,
                                                            const release::ReleaseKeys* keys,
                                                            const std::string& sha256,
                                                            const std::string& destination) {
    // The caller comes here only with a digest, so the checksum flag is fixed to true.
    const auto ways = smaller_ways(ctx.PackageName, ctx.LocalVersion, true);
    const int64_t package_size = ftp_.Size(ctx.PackageName);
    // The package's size first: the way's own transfer announces its file's size next.
    DownloadLog::announced(package_size);
    // A package past the limit is refused by its own transfer, with its own message.
    if (package_size > package_size_limit_)
        return std::nullopt;
    // Nothing rebuilt may pass the package itself.
    const int64_t cap = package_size >= 0 ? package_size : package_size_limit_;
    // Rebuilds go into a separate file, so a refused rebuild never touches the destination or its
    // resumable part.
    const std::string rebuilt = destination + ".montagem";

    for (const auto& way : ways) {
        // "Fechar" ended the session: the package's own transfer reports it.
        if (!ftp_.IsOpen())
            return std::nullopt;
        const std::string name = way_name(way.way, ctx.LocalVersion);
        // Each kind of way has its own scratch name, and its partial file and resume record
        // survive between runs.
        const std::string scratch =
            destination + (way.way == PackageWay::Delta ? ".zstpatch" : ".zst");
        // Tells a broken-off transfer, whose part is kept for resuming, from a whole file that
        // then failed a check and is discarded.
        bool arrived = false;
        try {
            const int64_t size = ftp_.Size(way.name);
            // A way whose file has no size on the server is skipped without any transfer.
            if (size < 0) {
                log::record(name + ": o servidor FTP não tem " + way.name);
                continue;
            }
            // The signature first: nothing unverified is decoded, and a file without one is not
            // worth its transfer.
            std::optional<std::string> signature;
            if (keys) {
                signature = fetch_package_signature(ftp_, way.name, scratch + ".sig");
                if (!signature)
                    throw Error("a assinatura " + release::signature_file_name(way.name) +
                                " não foi encontrada");
            }
            log::record(name + ": baixando " + way.name);
            // The way's file may not exceed the package's own size, or the size limit when none
            // was announced.
            const int64_t moved = transfer_file(ftp_, events_, way.name, "arquivo", scratch, cap);
            arrived = true;
            if (keys) {
                if (auto problem = release::signature_problem(
                        *keys, way.name, release::signed_file_digest(way.name, scratch), signature))
                    throw Error(*problem);
                log::record("Assinatura conferida: " + way.name);
            }

            events_.rebuilding_package();
            // Free space is checked only against an announced size.
            if (package_size >= 0)
                require_free_space(rebuilt, package_size);
            const std::string digest = rebuild_package(
                {scratch, way.way == PackageWay::Delta ? ctx.AppFolder + ctx.TargetExe : "",
                 rebuilt, cap, [this] { events_.pump(); }});
            // The pump runs the window during the rebuild, and that can close the session.
            if (!ftp_.IsOpen())
                throw Error("a conexão FTP foi encerrada durante a montagem");
            std::error_code ec;
            const auto built = std::filesystem::file_size(utf8_path(rebuilt), ec);
            // With a size announced, the rebuilt file must match it exactly; an unreadable size
            // counts as 0.
            if (package_size >= 0 && (ec || built != static_cast<uint64_t>(package_size)))
                throw Error("o pacote montado tem " + std::to_string(ec ? 0 : built) +
                            " bytes, não os " + std::to_string(package_size) + " anunciados");
            if (digest != sha256)
                throw Error("o pacote montado não confere com " +
                            checksum_file_name(ctx.PackageName));

            remove_quietly(scratch);
            // Whatever part of the package an earlier run left is no longer needed.
            remove_resume_record(resume_record_path(destination));
            // A failed rename throws and is caught below like any other refusal.
            std::filesystem::rename(utf8_path(rebuilt), utf8_path(destination));
            log::record(way_line(way.way, ctx.LocalVersion,
                                 moved >= 0 ? moved : static_cast<int64_t>(built), package_size));
            // This may be -1 when the package's size was never announced, and that still counts as
            // rebuilt for the caller.
            return package_size;
        } catch (const std::exception& e) {
            // Any refusal is logged, and the loop moves on to the next way.
            log::record(name + " deixado de lado (" + way.name + "): " + e.what());
            remove_quietly(rebuilt);
            // A transfer that broke off keeps its part for the next run, as the package does.
            if (arrived) {
                remove_quietly(scratch);
                remove_resume_record(resume_record_path(scratch));
            }
        }
    }
    // No way worked, so the caller transfers the whole package.
    return std::nullopt;
}

} // namespace vuz::update
