#include "update/update_run.hpp"

#include "core/text.hpp"
#include "core/utf8_path.hpp"
#include "log/update_log.hpp"
#include "update/database_step.hpp"
#include "update/package_check.hpp"
#include "update/package_download.hpp"
#include "update/swap_step.hpp"

#include <exception>
#include <filesystem>
#include <system_error>

namespace vuz::update {

namespace {

// A package that failed a check must not be left for a later swap to pick up.
void verify_or_remove(const PackageFacts& facts) {
    try {
        verify_package(facts);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(utf8_path(facts.path), ignored);
        throw;
    }
}

void run(UpdateRunParts& parts) {
    UpdaterWindow& window = parts.window;
    const RunContext& ctx = parts.ctx;

    window.BitBtn1.set_enabled(false);
    window.Memo1.set_visible(false);
    window.Label2.set_text("Por favor Aguarde o processo terminar...");

    // Whatever depends only on the run context is refused before anything is written,
    // downloaded or upgraded: the names end up in paths and in a command script.
    check_swap_context(ctx, parts.exe_path, log::current_path());

    // A TEMP that cannot be made shows up as the download's failure to create its file.
    std::error_code ignored;
    std::filesystem::create_directories(utf8_path(ctx.AppFolder + "TEMP"), ignored);

    window.BytesToTransfer = 0;

    PackageFacts facts;
    facts.path = package_destination(ctx);
    facts.package_name = ctx.PackageName;
    facts.published_version = ctx.PublishedVersion;
    if (parts.ftpupdate.Connected()) {
        log::record("Download pulado: a conexão FTP já estava aberta");
        parts.app.ShowMessage("Conectado no FTP");
    } else {
        DownloadedPackage got = conectar(window, ctx, parts.settings, parts.ftpupdate);
        facts.reported_size = got.reported_size;
        facts.sha256 = std::move(got.sha256);
    }
    // Nothing irreversible has happened yet: a package that fails here upgrades nothing.
    verify_or_remove(facts);

    // A database whose script did not complete keeps the program it has; the next run
    // offers the update again. The step has shown its message.
    if (upper_az(ctx.TargetExe) == "VOG.EXE" && !database_step(parts)) {
        log::set_outcome("atualização interrompida: o banco de dados não completou o script; o "
                         "programa antigo fica");
        return;
    }

    write_and_start_swap_script(ctx, parts.exe_path, log::current_path());

    log::set_outcome("atualização concluída; o script de troca segue sozinho");
    parts.pause_ms(3000);
    parts.bfecharClick();
}

} // namespace

void BitBtn1Click(UpdateRunParts& parts) {
    log::record("Atualização: pacote " + parts.ctx.PackageName + ", programa " +
                parts.ctx.TargetExe);
    try {
        run(parts);
    } catch (const std::exception& e) {
        // The run catches nothing: the failure goes on to the error box, and the log keeps
        // what the box shows.
        log::record(std::string("Atualização interrompida: ") + e.what());
        log::set_outcome(std::string("atualização interrompida: ") + e.what());
        throw;
    }
}

} // namespace vuz::update
