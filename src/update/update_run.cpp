#include "update/update_run.hpp"

#include "core/text.hpp"
#include "update/database_step.hpp"
#include "update/package_check.hpp"
#include "update/package_download.hpp"
#include "update/swap_step.hpp"
#include "update/utf8_path.hpp"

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

// Where the swap script notes its steps; empty until the update log is configured.
std::string swap_log_file(const UpdateRunParts&) {
    return {};
}

} // namespace

void BitBtn1Click(UpdateRunParts& parts) {
    UpdaterWindow& window = parts.window;
    const RunContext& ctx = parts.ctx;

    window.BitBtn1.set_enabled(false);
    window.Memo1.set_visible(false);
    window.Label2.set_text("Por favor Aguarde o processo terminar...");

    // Whatever depends only on the run context is refused before anything is written,
    // downloaded or upgraded: the names end up in paths and in a command script.
    check_swap_context(ctx, parts.exe_path, swap_log_file(parts));

    // A TEMP that cannot be made shows up as the download's failure to create its file.
    std::error_code ignored;
    std::filesystem::create_directories(utf8_path(ctx.AppFolder + "TEMP"), ignored);

    window.BytesToTransfer = 0;

    PackageFacts facts;
    facts.path = package_destination(ctx);
    facts.package_name = ctx.PackageName;
    facts.published_version = ctx.PublishedVersion;
    if (parts.ftpupdate.Connected()) {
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
    if (upper_az(ctx.TargetExe) == "VOG.EXE" && !database_step(parts))
        return;

    write_and_start_swap_script(ctx, parts.exe_path, swap_log_file(parts));

    parts.pause_ms(3000);
    parts.bfecharClick();
}

} // namespace vuz::update
