#include "database/erp_connection.hpp"
#include "database/script_lock.hpp"
#include "database/tag_order.hpp"
#include "log/update_log.hpp"
#include "update/update_session.hpp"

#include <chrono>

namespace vuz::update {

namespace {

using Clock = std::chrono::steady_clock;

// How often a waiting station looks again; the window is served in between.
constexpr int kLockLookMs = 500;

std::string seconds_text(Clock::duration d) {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(d).count()) + " s";
}

std::string give_up_text(std::chrono::milliseconds limit) {
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(limit).count();
    return "Outra estação não terminou a atualização do banco de dados em " +
           std::to_string(minutes) + (minutes == 1 ? " minuto" : " minutos") +
           ". Nada foi alterado; tente atualizar de novo mais tarde.";
}

// True once this station holds the lock; false when it gave up or the program is to end,
// both reported.
bool wait_for_script_lock(db::ScriptLock& lock, UpdateEvents& events,
                          std::chrono::milliseconds limit) {
    const auto start = Clock::now();
    bool waited = false;
    while (!lock.try_take()) {
        if (!waited) {
            waited = true;
            log::record("Banco: outra estação está atualizando o banco de dados; aguardando");
            events.waiting_for_other_station(true);
        }
        if (Clock::now() - start >= limit) {
            const std::string text = give_up_text(limit);
            log::record("Banco: desistência após " + seconds_text(Clock::now() - start) +
                        " de espera: " + text);
            events.message(text);
            return false;
        }
        if (!events.wait_pumped(kLockLookMs)) {
            log::record("Banco: espera interrompida: o programa vai terminar");
            return false;
        }
    }
    if (waited) {
        log::record("Banco: a outra estação terminou após " + seconds_text(Clock::now() - start) +
                    " de espera; a tag é lida de novo");
        events.waiting_for_other_station(false);
    }
    return true;
}

} // namespace

bool UpdateSession::update_database(const RunContext& ctx, const Settings& settings) {
    db::open_erp_database(*database_, ctx, settings, events_);
    // The tag is read only under the lock: a station that waited finds the script applied.
    db::ScriptLock lock(*database_);
    if (!wait_for_script_lock(lock, events_, script_lock_wait_))
        return false;
    // Numbered tags move forward only; any other tag compares as exact text.
    const std::string tag = db::read_database_tag(*database_);
    const db::TagStep step = db::tag_step(tag, ctx.BaseTag);
    const char* const verdict = step == db::TagStep::Forward ? "; o script do banco será executado"
                                : step == db::TagStep::Backward
                                    ? "; a tag do banco é mais nova que a anunciada: o script "
                                      "não é executado e a tag fica como está"
                                    : "; nada a fazer";
    log::record("Banco: tag lida \"" + tag + "\", esperada \"" + ctx.BaseTag + "\"" + verdict);
    if (step != db::TagStep::Forward)
        return true;
    return db::run_database_script(*database_, ctx, settings, events_);
}

} // namespace vuz::update
