#include "update/update_session.hpp"

#include "core/error.hpp"
#include "core/text.hpp"
#include "core/utf8_path.hpp"
#include "log/update_log.hpp"
#include "release/release_keys.hpp"
#include "update/package_check.hpp"
#include "update/swap_step.hpp"

#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

namespace vuz::update {

UpdateSession::UpdateSession(UpdateEvents& events, std::unique_ptr<db::ErpDatabase> database)
    : events_(events), ftp_([&events] { events.pump(); }), database_(std::move(database)) {
    ftp_.OnStatus = [&events](int state, const std::string& text) { events.status(state, text); };
    ftp_.OnWorkEnd = [&events](net::WorkMode mode) { events.transfer_ended(mode); };
    ftp_.OnWork = [this](int64_t received) {
        events_.transfer_progress(received);
        if (shared_progress_)
            shared_progress_(received);
    };
}

UpdateSession::~UpdateSession() = default;

void UpdateSession::disconnect() {
    if (ftp_.Connected())
        ftp_.Disconnect();
}

void UpdateSession::run_update(const RunContext& ctx, const Settings& settings,
                               const std::string& exe_path) {
    log::record("Atualização: pacote " + ctx.PackageName + ", programa " + ctx.TargetExe);
    std::optional<ClaimedPackage> claimed;
    try {
        events_.run_started();

        // One run at a time in a folder: a second one would download into the same TEMP and
        // swap the same program. It stops here, before anything is written.
        if (!folder_lock_.take(ctx.AppFolder + kFolderLockName))
            throw Error("Já existe uma atualização em andamento nesta pasta (" + ctx.AppFolder +
                        "). Aguarde que ela termine.");
        log::record("Trava da pasta obtida: " + ctx.AppFolder + kFolderLockName);

        // Whatever depends only on the run context is refused before anything is written,
        // downloaded or upgraded: the names end up in paths and in a command script.
        check_swap_context(ctx, exe_path, log::current_path());
        // A ReleaseKeys that cannot be read refuses the run before anything is fetched.
        const auto keys = release::release_keys(settings);

        // A TEMP that cannot be made shows up as the download's failure to create its file.
        std::error_code ignored;
        std::filesystem::create_directories(utf8_path(ctx.AppFolder + "TEMP"), ignored);

        events_.transfer_size(0);

        PackageFacts facts;
        package_destination(ctx); // refuses a PackageName that is no plain file name
        facts.package_name = ctx.PackageName;
        facts.published_version = ctx.PublishedVersion;
        facts.keys = keys ? &*keys : nullptr;
        if (ftp_.Connected()) {
            log::record("Download pulado: a conexão FTP já estava aberta");
            events_.message("Conectado no FTP");
            facts.signature_missing_reason = "o download foi pulado";
        } else {
            auto brought = bring_package(ctx, settings, facts);
            // Closed while another station downloaded: nothing was written, nothing to say.
            if (!brought) {
                folder_lock_.release();
                log::set_outcome("atualização interrompida: o programa foi fechado durante a "
                                 "espera pela outra estação");
                return;
            }
            DownloadedPackage& got = *brought;
            facts.reported_size = got.reported_size;
            facts.sha256 = std::move(got.sha256);
            facts.signature = std::move(got.signature);
            facts.signature_missing_reason = "o servidor FTP não a tem";
        }
        // Claimed at once, before any check reads it: the file verified is the file swapped in.
        claimed.emplace(ctx);
        facts.path = claimed->path();
        // Nothing irreversible has happened yet: a package that fails here upgrades nothing.
        try {
            verify_package(facts);
        } catch (...) {
            claimed->discard();
            claimed.reset();
            throw;
        }
        publish_shared_package(ctx, facts);

        // A database whose script did not complete keeps the program it has; the next run
        // offers the update again. The step has reported its message.
        if (upper_az(ctx.TargetExe) == "VOG.EXE" && !update_database(ctx, settings)) {
            claimed->give_back();
            folder_lock_.release();
            log::set_outcome("atualização interrompida: o banco de dados não completou o script; "
                             "o programa antigo fica");
            return;
        }

        write_and_start_swap_script(ctx, exe_path, log::current_path(), &folder_lock_, &*claimed);
        // The script owns the package now; nothing after this may take it back.
        claimed.reset();

        log::set_outcome("atualização concluída; o script de troca segue sozinho");
        events_.pause(3000);
        events_.close();
    } catch (const std::exception& e) {
        // The run catches nothing: the failure travels on to whoever shows it, and the log
        // keeps what is shown. A run that stopped lets the next one in.
        if (claimed)
            claimed->give_back();
        folder_lock_.release();
        shared_lock_.release();
        log::record(std::string("Atualização interrompida: ") + e.what());
        log::set_outcome(std::string("atualização interrompida: ") + e.what());
        throw;
    }
}

} // namespace vuz::update
