#include "update/database_step.hpp"

namespace vuz::update {

bool database_step(UpdateRunParts& parts) {
    db::ConexaoFB(parts.database, parts.ctx, parts.settings, parts.app);
    // Exact comparison: letter case and blanks count.
    if (db::lerregistro(parts.database) == parts.ctx.BaseTag)
        return true;
    return db::baixascriptbd(parts.database, parts.window, parts.ctx, parts.settings, parts.app,
                             parts.pause_ms);
}

} // namespace vuz::update
