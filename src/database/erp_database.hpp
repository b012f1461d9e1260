#pragma once
// The ERP's Firebird database as the update run uses it.
#include "core/run_context.hpp"
#include "core/settings.hpp"
#include "window/application.hpp"
#include "window/updater_window.hpp"

#include <functional>
#include <memory>
#include <string>

namespace vuz::db {

class ErpDatabase; // the window's database components; defined in the database subsystem
std::unique_ptr<ErpDatabase> make_erp_database();
// The same with another client library file, for a system where it has another name.
std::unique_ptr<ErpDatabase> make_erp_database(const std::string& client_library);

// Opens the database named in AppFolder's ConfigPersonal.ini. On failure shows the
// "Atenção" box, requests the end of the program and throws.
void ConexaoFB(ErpDatabase& db, const RunContext& ctx, const Settings& settings, Application& app);

// The database tag: REGISTRO of the first row of PR010, empty when the table has no row.
std::string lerregistro(ErpDatabase& db);

// Fetches and runs the database script named by ctx.BaseTag; handles its own failures.
// `pause_ms` is the pause after each statement (1000 in the program, injectable for tests).
// False when the step did not complete (the script could not be fetched, a connection,
// start or commit error, no "FIM" reached or the tag not written): the program must then
// stay as it is, or it would run on a database that never got its changes. True also when
// BaseTag names no script.
bool baixascriptbd(ErpDatabase& db, UpdaterWindow& window, const RunContext& ctx,
                   const Settings& settings, Application& app,
                   const std::function<void(int ms)>& pause_ms);

// Runs the script held in window.MemoVersaoSite block by block; on its "FIM" block writes
// ctx.BaseTag as the database tag. Errors other than a failing statement travel out.
// True when the "FIM" block was reached and the tag written.
bool atualizabd(ErpDatabase& db, UpdaterWindow& window, const RunContext& ctx,
                const std::function<void(int ms)>& pause_ms);

// Runs one statement in Transaction1 and commits it. A statement that fails is dropped in
// silence and leaves the transaction active; an error of the commit travels out.
void executaSQL(ErpDatabase& db, const std::string& SQLText);

// Writes `tag` into REGISTRO of PR010's first row in primary-key order (a new row when the
// table is empty), commits and beeps.
void gravarregistro(ErpDatabase& db, const std::string& tag);

} // namespace vuz::db
