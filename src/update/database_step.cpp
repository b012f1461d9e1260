#include "update/database_step.hpp"

#include "log/update_log.hpp"

namespace vuz::update {

bool database_step(UpdateRunParts& parts) {
    db::ConexaoFB(parts.database, parts.ctx, parts.settings, parts.app);
    // Exact comparison: letter case and blanks count.
    const std::string tag = db::lerregistro(parts.database);
    const bool differs = tag != parts.ctx.BaseTag;
    log::record("Banco: tag lida \"" + tag + "\", esperada \"" + parts.ctx.BaseTag + "\"" +
                (differs ? "; o script do banco será executado" : "; nada a fazer"));
    if (!differs)
        return true;
    return db::baixascriptbd(parts.database, parts.window, parts.ctx, parts.settings, parts.app,
                             parts.pause_ms);
}

} // namespace vuz::update
