#pragma once
// The update check behind "Verificar versão" and the window's show handler.
#include "core/run_context.hpp"
#include "window/application.hpp"
#include "window/updater_window.hpp"

namespace vuz::version {

inline constexpr const char* kNewerVersionText =
    "Existe uma versão mais nova do VUZure disponível...";
inline constexpr const char* kUpToDateText = "Seu VUZure está com a última versão...";
inline constexpr const char* kCheckFailedText = "erro...";

// Colours Label2 red when the updater's folder has a blank, runs the check, then deletes
// line 1 of Memo1 and shows it, whatever the outcome. Lets no failure out.
void BitBtn2Click(UpdaterWindow& window, RunContext& ctx, Application& app);

// Fetches the version file at ctx.VersionUrl with a new HTTP client pumping the window's
// messages, and offers the update when it publishes a number above ctx.LocalVersion. Every
// failure ends in the "erro..." box.
void verificaversao(UpdaterWindow& window, RunContext& ctx, Application& app);

} // namespace vuz::version
