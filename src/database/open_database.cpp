/*
 * Reads the server and database path from ConfigPersonal.ini in the application folder and points
 * the ERP database at "server:path". It connects with the updater's user, password and ISO8859_1
 * character set, then opens the database. On failure it reports the fixed notice through the
 * events and rethrows, so the caller stops as well.
 */
#include "core/error.hpp"
#include "database/erp_connection.hpp"
#include "log/update_log.hpp"
#include "platform/profile_reader.hpp"

namespace vuz::db {
namespace {

// The same text whatever went wrong: it names no server, path, password or error text.
const char* const kConnectionFailed =
    "Não foi possivel se conectar com o banco de dados DataBase.\r"
    "verifique se o arquivo de configuração ConfigPersonal.ini está configurado, \r"
    "ou se o servidor Firebird está instalado. \r"
    "Entre em contato com suporte para esclarecer qualquer dúvida.";

} // namespace

void open_erp_database(ErpDatabase& db, const RunContext& ctx, const Settings& settings,
                       DatabaseEvents& events) {
    const std::string path = ctx.AppFolder + "ConfigPersonal.ini";
    const std::string servidor = platform::read_profile_string(path, "SISCONF", "Servidor");
    const std::string database = platform::read_profile_string(path, "SISCONF", "DataBase");
    // For example, Servidor "srv" and DataBase "C:\DB\ERP.FDB" give "srv:C:\DB\ERP.FDB". An empty
    // key still leaves the ":" with the other part.
    const std::string connection = servidor + ":" + database;

    // The database is closed before its name and parameter lines are replaced, so the next Open
    // attaches with the new ones.
    db.Close();
    db.DatabaseName.clear();
    db.DatabaseName = connection;
    db.Params.clear();
    db.Params.push_back("user_name=" + settings.DbUser);
    db.Params.push_back("password=" + settings.DbPassword);
    db.Params.push_back("lc_ctype=ISO8859_1");

    // Server and path only: the parameter lines hold the password.
    log::record("Banco: conectando a " + connection + " como " + settings.DbUser);
    try {
        db.Open();
        log::record("Banco: conectado");
    } catch (const std::exception& e) {
        // The error text goes only to the log; the user sees kConnectionFailed.
        log::record(std::string("Banco: conexão falhou: ") + e.what());
        log::set_outcome("banco de dados não conectado");
        events.database_unreachable(kConnectionFailed);
        throw;
    } catch (...) {
        events.database_unreachable(kConnectionFailed);
        throw;
    }
}

} // namespace vuz::db
