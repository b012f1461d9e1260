#include "update/update_run.hpp"

#include "core/text.hpp"
#include "core/utf8_path.hpp"
#include "log/update_log.hpp"
#include "update/database_step.hpp"
#include "update/package_download.hpp"
#include "update/swap_names.hpp"
#include "update/swap_step.hpp"

#include <exception>
#include <filesystem>
#include <system_error>

namespace vuz::update {

namespace {

void run(UpdateRunParts& parts) {
    UpdaterWindow& window = parts.window;
    const RunContext& ctx = parts.ctx;

    window.BitBtn1.set_enabled(false);
    window.Memo1.set_visible(false);
    window.Label2.set_text("Por favor Aguarde o processo terminar...");

    // A TEMP that cannot be made shows up as the download's failure to create its file.
    std::error_code ignored;
    std::filesystem::create_directories(utf8_path(ctx.AppFolder + "TEMP"), ignored);

    window.BytesToTransfer = 0;

    // The names come from the command line and end up in paths and in a command script:
    // refuse a bad one before anything is downloaded or upgraded.
    check_file_name(ctx.PackageName);
    check_file_name(ctx.TargetExe);

    if (parts.ftpupdate.Connected()) {
        log::record("Download pulado: a conexão FTP já estava aberta");
        parts.app.ShowMessage("Conectado no FTP");
    } else {
        conectar(window, ctx, parts.settings, parts.ftpupdate);
    }

    if (upper_az(ctx.TargetExe) == "VOG.EXE")
        database_step(parts);

    write_and_start_swap_script(ctx, parts.exe_path);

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
