#pragma once
// The updater's self-check: is a newer updater published on the update site?
#include "core/settings.hpp"
#include "window/application.hpp"
#include "window/updater_window.hpp"

#include <functional>
#include <string>

namespace vuz::version {

inline constexpr const char* kUpdaterVersionFile = "vVURuderevorod.ini";

// The message naming where a newer updater is to be fetched.
std::string outdated_updater_message(const std::string& support_address);

// Fetches UpdateSite + "vVURuderevorod.ini" into MemoVersaoSite and compares its line 1
// with the updater's own version number, read (only once line 1 converted) from
// `own_version_text`. When a newer updater is published, shows the message in the program's
// dialog and requests the end of the program. Every failure is silent.
void verificaatualizador(UpdaterWindow& window, const Settings& settings, Application& app,
                         const std::function<std::string()>& own_version_text);

} // namespace vuz::version
