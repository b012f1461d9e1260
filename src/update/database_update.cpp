#include "database/erp_connection.hpp"
#include "log/update_log.hpp"
#include "update/update_session.hpp"

namespace vuz::update {

bool UpdateSession::update_database(const RunContext& ctx, const Settings& settings) {
    db::open_erp_database(*database_, ctx, settings, events_);
    // Exact comparison: letter case and blanks count.
    const std::string tag = db::read_database_tag(*database_);
    const bool differs = tag != ctx.BaseTag;
    log::record("Banco: tag lida \"" + tag + "\", esperada \"" + ctx.BaseTag + "\"" +
                (differs ? "; o script do banco será executado" : "; nada a fazer"));
    if (!differs)
        return true;
    return db::run_database_script(*database_, ctx, settings, events_);
}

} // namespace vuz::update
