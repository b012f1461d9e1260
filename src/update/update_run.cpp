#include "update/update_run.hpp"

#include "core/text.hpp"
#include "core/utf8_path.hpp"
#include "update/database_step.hpp"
#include "update/package_download.hpp"
#include "update/swap_names.hpp"
#include "update/swap_step.hpp"

#include <filesystem>
#include <system_error>

namespace vuz::update {

void BitBtn1Click(UpdateRunParts& parts) {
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

    if (parts.ftpupdate.Connected())
        parts.app.ShowMessage("Conectado no FTP");
    else
        conectar(window, ctx, parts.settings, parts.ftpupdate);

    if (upper_az(ctx.TargetExe) == "VOG.EXE")
        database_step(parts);

    write_and_start_swap_script(ctx, parts.exe_path);

    parts.pause_ms(3000);
    parts.bfecharClick();
}

} // namespace vuz::update
