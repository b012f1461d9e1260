#include "update/shared_folder.hpp"

#include "core/error.hpp"
#include "core/text.hpp"
#include "core/utf8_path.hpp"
#include "log/update_log.hpp"
#include "release/signed_file.hpp"
#include "update/package_check.hpp"
#include "update/update_session.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>
#include <vector>

namespace vuz::update {

namespace fs = std::filesystem;

namespace {

bool all_digits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string error_text(const std::error_code& ec) {
    return ec.message();
}

// A small file's bytes; nothing when it is missing, unreadable or larger than `cap`.
std::optional<std::string> read_small_file(const fs::path& path, std::uintmax_t cap) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || size > cap)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A name in the release's folder that no other station writes at the same time.
std::string private_name(const std::string& name) {
    std::random_device random;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%06x", random() & 0xFFFFFFu);
    return name + "." + suffix + ".parcial";
}

// Writes `bytes` beside the final name and renames it into place: whoever looks sees the
// whole file or none.
void write_in_place(const fs::path& folder, const std::string& name, const std::string& bytes) {
    const fs::path aside = folder / utf8_path(private_name(name));
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::error_code ignored;
            fs::remove(aside, ignored);
            throw Error("não foi possível gravar " + path_utf8(aside));
        }
    }
    fs::rename(aside, folder / utf8_path(name));
}

// The file's size and time, to know a file already refused when it is met again.
std::string file_identity(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec)
        return {};
    const auto time = fs::last_write_time(path, ec);
    return std::to_string(size) + "/" + std::to_string(time.time_since_epoch().count());
}

} // namespace

std::string shared_release_folder(const std::string& shared, const RunContext& ctx) {
    return path_utf8(utf8_path(shared) / utf8_path(ctx.TargetExe) /
                     std::to_string(ctx.PublishedVersion));
}

void keep_latest_shared_releases(const std::string& shared, const RunContext& ctx) {
    const fs::path program = utf8_path(shared) / utf8_path(ctx.TargetExe);
    std::error_code ec;
    std::vector<std::pair<long long, fs::path>> releases;
    for (fs::directory_iterator it(program, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = path_utf8(it->path().filename());
        if (all_digits(name) && name.size() < 12 && it->is_directory())
            releases.emplace_back(std::stoll(name), it->path());
    }
    if (releases.size() <= static_cast<size_t>(kSharedReleasesKept))
        return;
    std::sort(releases.begin(), releases.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = kSharedReleasesKept; i < releases.size(); ++i) {
        std::error_code removed;
        fs::remove_all(releases[i].second, removed);
        log::record(removed ? "Pasta compartilhada: versão antiga não removida (" +
                                  path_utf8(releases[i].second) + "): " + error_text(removed)
                            : "Pasta compartilhada: versão antiga removida: " +
                                  path_utf8(releases[i].second));
    }
}

std::optional<DownloadedPackage>
UpdateSession::take_shared_package(const RunContext& ctx, const PackageFacts& facts,
                                   const std::string& destination) {
    const fs::path folder = utf8_path(shared_folder_);
    const fs::path package = folder / utf8_path(ctx.PackageName);
    std::error_code ec;
    if (!fs::is_regular_file(package, ec))
        return std::nullopt;
    const std::string identity = file_identity(package);
    if (identity.empty() || identity == shared_refused_)
        return std::nullopt;

    DownloadedPackage got;
    try {
        got.signature = read_small_file(
            folder / utf8_path(release::signature_file_name(ctx.PackageName)), 4096);
        if (!got.signature)
            throw Error("a assinatura " + release::signature_file_name(ctx.PackageName) +
                        " não está lá");
        if (auto text = read_small_file(folder / utf8_path(ctx.PackageName + ".sha256"), 4096))
            got.sha256 = parse_sha256_file(*text);

        log::record("Pasta compartilhada: copiando " + path_utf8(package));
        events_.copying_from_shared_folder();
        const auto size = fs::file_size(package);
        if (static_cast<int64_t>(size) > package_size_limit_)
            throw Error("o pacote passa do limite de um pacote");
        events_.transfer_size(static_cast<uint32_t>(size));
        {
            std::ifstream in(package, std::ios::binary);
            std::ofstream out(utf8_path(destination), std::ios::binary | std::ios::trunc);
            if (!in || !out)
                throw Error("não foi possível abrir o pacote ou o destino " + destination);
            // In pieces, as a download: memory stays flat and the window keeps answering.
            std::vector<char> piece(64 * 1024);
            int64_t copied = 0;
            while (in) {
                in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
                const auto n = in.gcount();
                if (n <= 0)
                    break;
                out.write(piece.data(), n);
                if (!out)
                    throw Error("não foi possível gravar " + destination);
                copied += n;
                events_.transfer_progress(copied);
                events_.pump();
            }
            if (in.bad())
                throw Error("a leitura do pacote falhou");
            out.flush();
            if (!out)
                throw Error("não foi possível gravar " + destination);
            events_.transfer_ended(net::WorkMode::Read);
        }
        got.reported_size = static_cast<int64_t>(size);

        // The same checks as a package from the server; the run checks it again once claimed.
        PackageFacts check = facts;
        check.path = destination;
        check.reported_size = got.reported_size;
        check.sha256 = got.sha256;
        check.signature = got.signature;
        check.signature_missing_reason = "a pasta compartilhada não a tem";
        verify_package(check);
        log::record("Pasta compartilhada: pacote conferido: " + path_utf8(package));
        // From here the run goes on as after a download, whose status bar ends on
        // "Desconectado!" with the gauge full: nothing is being copied any more.
        events_.status(net::hsDisconnected, {});
        return got;
    } catch (const std::exception& e) {
        shared_refused_ = identity;
        log::record("Pasta compartilhada: pacote ignorado (" + path_utf8(package) +
                    "): " + e.what());
        std::error_code ignored;
        fs::remove(utf8_path(destination), ignored);
        return std::nullopt;
    }
}

std::optional<DownloadedPackage> UpdateSession::bring_package(const RunContext& ctx,
                                                              const Settings& settings,
                                                              const PackageFacts& facts) {
    shared_folder_.clear();
    shared_refused_.clear();
    if (!trim_ctl(settings.SharedFolder).empty()) {
        if (!facts.keys) {
            if (!shared_without_keys_logged_)
                log::record("pasta compartilhada ignorada: sem ReleaseKeys, nada dela seria "
                            "verificado");
            shared_without_keys_logged_ = true;
        } else if (ctx.PublishedVersion <= 0) {
            log::record("Pasta compartilhada não usada: a versão publicada não é conhecida");
        } else {
            // The station makes a release's folders inside the shared folder, never the shared
            // folder itself: a missing one is a server, share or drive this station does not
            // reach, and making it would ask Windows to create a server's or a share's name,
            // or leave a "shared" folder on this station's own disk.
            const std::string shared = trim_ctl(settings.SharedFolder);
            std::error_code ec;
            if (fs::is_directory(utf8_path(shared), ec))
                shared_folder_ = shared_release_folder(shared, ctx);
            else
                log::record("Pasta compartilhada inacessível, download direto: " + shared +
                            " não é uma pasta que esta estação alcança");
        }
    }
    if (shared_folder_.empty())
        return download_package(ctx, settings);

    const std::string destination = package_destination(ctx);
    const fs::path folder = utf8_path(shared_folder_);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        log::record("Pasta compartilhada: " + shared_folder_ +
                    " não pôde ser criada: " + error_text(ec));

    using Clock = std::chrono::steady_clock;
    auto give_up_at = Clock::now() + kSharedWaitWithoutProgress;
    std::optional<std::string> progress;
    bool waiting = false;
    const auto end_wait = [&] {
        if (waiting)
            events_.waiting_for_shared_download(false);
        waiting = false;
    };
    for (;;) {
        if (auto got = take_shared_package(ctx, facts, destination)) {
            end_wait();
            return *got;
        }
        bool held = false;
        try {
            held = shared_lock_.take(path_utf8(folder / kSharedLockName));
        } catch (const std::exception& e) {
            log::record("Pasta compartilhada inacessível, download direto: " +
                        std::string(e.what()));
            shared_folder_.clear();
            end_wait();
            return download_package(ctx, settings);
        }
        if (held) {
            // The one that held it may have published and let go since the look above.
            if (auto got = take_shared_package(ctx, facts, destination)) {
                shared_lock_.release();
                end_wait();
                return *got;
            }
            log::record("Pasta compartilhada: esta estação baixa a versão para as outras");
            break;
        }
        if (!waiting) {
            log::record("Pasta compartilhada: outra estação está baixando; aguardando");
            events_.waiting_for_shared_download(true);
            waiting = true;
        }
        if (!events_.wait_pumped(500)) {
            log::record("Pasta compartilhada: espera interrompida: o programa vai terminar");
            end_wait();
            return std::nullopt;
        }
        auto now_progress = read_small_file(folder / kSharedProgressName, 64);
        if (now_progress != progress) {
            progress = std::move(now_progress);
            give_up_at = Clock::now() + kSharedWaitWithoutProgress;
        } else if (Clock::now() >= give_up_at) {
            log::record("Pasta compartilhada: a outra estação não avança; download direto");
            end_wait();
            shared_folder_.clear();
            return download_package(ctx, settings);
        }
    }
    end_wait();
    // The waiting stations watch this figure move.
    auto last_written = Clock::now() - std::chrono::seconds(1);
    shared_progress_ = [this, folder, last_written](int64_t received) mutable {
        if (Clock::now() - last_written < std::chrono::seconds(1))
            return;
        last_written = Clock::now();
        std::ofstream out(folder / kSharedProgressName, std::ios::trunc);
        out << received << '\n';
    };
    try {
        DownloadedPackage got = download_package(ctx, settings);
        shared_progress_ = nullptr;
        return got; // the lock stays held: this station publishes what it verifies
    } catch (...) {
        shared_progress_ = nullptr;
        shared_lock_.release();
        throw;
    }
}

void UpdateSession::publish_shared_package(const RunContext& ctx, const PackageFacts& facts) {
    // Only the station that downloaded under the lock publishes.
    if (!shared_lock_.held())
        return;
    const fs::path folder = utf8_path(shared_folder_);
    // Under the lock nobody else writes here: a part left is a dead station's, never to be
    // finished.
    std::error_code listed;
    for (fs::directory_iterator it(folder, listed), end; !listed && it != end;
         it.increment(listed)) {
        const std::string name = path_utf8(it->path().filename());
        std::error_code ignored;
        if (name.size() > 8 && name.compare(name.size() - 8, 8, ".parcial") == 0 &&
            fs::remove(it->path(), ignored))
            log::record("Pasta compartilhada: parte deixada por outra estação removida: " + name);
    }
    try {
        if (facts.signature)
            write_in_place(folder, release::signature_file_name(ctx.PackageName), *facts.signature);
        if (facts.sha256)
            write_in_place(folder, ctx.PackageName + ".sha256",
                           *facts.sha256 + "  " + ctx.PackageName + "\n");
        // The package last: once it stands under its name, its companions are there.
        const fs::path aside = folder / utf8_path(private_name(ctx.PackageName));
        try {
            fs::copy_file(utf8_path(facts.path), aside, fs::copy_options::overwrite_existing);
            fs::rename(aside, folder / utf8_path(ctx.PackageName));
        } catch (...) {
            // A full disk leaves part of a copy behind: no later station is to trip on it.
            std::error_code ignored;
            fs::remove(aside, ignored);
            throw;
        }
        log::record("Pasta compartilhada: versão publicada para as outras estações em " +
                    shared_folder_);
    } catch (const std::exception& e) {
        log::record("Pasta compartilhada: não foi possível publicar a versão em " + shared_folder_ +
                    ": " + e.what());
    }
    std::error_code ignored;
    fs::remove(folder / kSharedProgressName, ignored);
    shared_lock_.release();
    keep_latest_shared_releases(path_utf8(folder.parent_path().parent_path()), ctx);
}

} // namespace vuz::update
