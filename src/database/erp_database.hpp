#pragma once
// The ERP's Firebird database as the update run uses it: plain inputs in, plain results out,
// and what the user is to see reported through DatabaseEvents.
#include "core/run_context.hpp"
#include "core/settings.hpp"
#include "database/database_events.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vuz::db {

class ErpDatabase; // the connection and its one transaction; defined in erp_connection.hpp
std::unique_ptr<ErpDatabase> make_erp_database();
// The same with another client library file, for a system where it has another name.
std::unique_ptr<ErpDatabase> make_erp_database(const std::string& client_library);

// Opens the database named in AppFolder's ConfigPersonal.ini. On failure reports
// database_unreachable (the program is to end) and throws.
void open_erp_database(ErpDatabase& db, const RunContext& ctx, const Settings& settings,
                       DatabaseEvents& events);

// The database tag: REGISTRO of the first row of PR010, empty when the table has no row.
std::string read_database_tag(ErpDatabase& db);

// The script a database tag names: "v", the tag without its "/", ".ini" (BASE/0042 names
// vBASE0042.ini).
std::string database_script_name(const std::string& tag);

// Fetches and runs the database script named by ctx.BaseTag; handles its own failures, which
// it reports with the message "erro... CONTATE " and the support address. With ReleaseKeys
// set, a script whose signature does not verify counts as a script that is not there.
// False when the step did not complete (the script could not be fetched, a connection,
// start or commit error, no "FIM" reached or the tag not written): the program must then
// stay as it is, or it would run on a database that never got its changes. True also when
// BaseTag names no script.
bool run_database_script(ErpDatabase& db, const RunContext& ctx, const Settings& settings,
                         DatabaseEvents& events);

// Runs the script's lines block by block, pausing a second after each statement; on its
// "FIM" block writes `tag` as the database tag. A leading empty line is dropped. Errors other
// than a failing statement travel out. True when the "FIM" block was reached and the tag
// written.
bool apply_database_script(ErpDatabase& db, std::vector<std::string> lines, const std::string& tag,
                           DatabaseEvents& events);

// Runs one statement in the transaction and commits it. A statement that fails is dropped in
// silence and leaves the transaction active; an error of the commit travels out.
StatementOutcome run_statement(ErpDatabase& db, const std::string& sql);

// Writes `tag` into REGISTRO of PR010's first row in primary-key order (a new row when the
// table is empty), commits and beeps.
void write_database_tag(ErpDatabase& db, const std::string& tag);

} // namespace vuz::db
