#pragma once
// The ERP's Firebird database as the update run uses it.
#include <functional>
#include <memory>
#include <string>

#include "app/run_context.hpp"
#include "core/settings.hpp"
#include "ui/application.hpp"
#include "ui/updater_window.hpp"

namespace vuz::db {

class ErpDatabase; // the window's database components; defined in the database subsystem
std::unique_ptr<ErpDatabase> make_erp_database();

// Opens the database named in AppFolder's ConfigPersonal.ini. On failure shows the
// "Atenção" box, requests the end of the program and throws.
void ConexaoFB(ErpDatabase& db, const RunContext& ctx, const Settings& settings, Application& app);

// The database tag: REGISTRO of the first row of PR010, empty when the table has no row.
std::string lerregistro(ErpDatabase& db);

// Fetches and runs the database script named by ctx.BaseTag; handles its own failures.
// `pause_ms` is the pause after each statement (1000 in the program, injectable for tests).
void baixascriptbd(ErpDatabase& db, UpdaterWindow& window, const RunContext& ctx,
                   const Settings& settings, Application& app,
                   const std::function<void(int ms)>& pause_ms);

} // namespace vuz::db
