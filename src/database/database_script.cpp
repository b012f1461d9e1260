#include "core/text.hpp"
#include "database/erp_connection.hpp"
#include "database/parameter_check.hpp"
#include "database/script_blocks.hpp"
#include "log/update_log.hpp"
#include "net/http_client.hpp"

namespace vuz::db {
namespace {

// A statement's first line that holds more than blanks, for the log.
std::string first_line(const std::string& sql) {
    size_t at = 0;
    while (at < sql.size()) {
        size_t end = sql.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = sql.size();
        const std::string line = trim_ctl(sql.substr(at, end - at));
        if (!line.empty())
            return line;
        at = end + 1;
    }
    return {};
}

std::string failure_text(const Error& e) {
    if (const auto* fb = dynamic_cast<const FirebirdError*>(&e))
        return "SQLCODE " + std::to_string(fb->sql_code) + ", GDS " + std::to_string(fb->gds_code) +
               ": " + e.what();
    return e.what();
}

} // namespace

void executaSQL(ErpDatabase& db, const std::string& SQLText) {
    if (!db.TransactionActive())
        db.StartTransaction();
    try {
        if (!passes_parameter_check(SQLText)) {
            log::record("SQL: " + first_line(SQLText) +
                        " -> não enviado (parâmetro ou texto aberto)");
            return;
        }
        Statement statement(db.attachment(), db.transaction(), utf8_to_latin1(SQLText));
        statement.execute();
    } catch (const Error& e) {
        log::record("SQL: " + first_line(SQLText) + " -> falhou: " + failure_text(e));
        return; // the statement is dropped; its transaction stays open for the next one
    }
    try {
        db.Commit();
    } catch (const Error& e) {
        log::record("SQL: " + first_line(SQLText) + " -> erro no commit: " + failure_text(e));
        throw;
    }
    log::record("SQL: " + first_line(SQLText) + " -> gravado");
}

bool atualizabd(ErpDatabase& db, UpdaterWindow& window, const RunContext& ctx,
                const std::function<void(int ms)>& pause_ms) {
    window.Memo2.clear_lines();
    bool tag_written = false;
    if (window.MemoVersaoSite.lines().Line(1).empty())
        window.MemoVersaoSite.delete_first_line();
    for_each_block(window.MemoVersaoSite.lines().Lines(), [&](const ScriptBlock& block) {
        window.Memo2.assign_lines(block.lines);
        if (block.terminator) {
            gravarregistro(db, ctx.BaseTag);
            tag_written = true;
            return false;
        }
        executaSQL(db, block.text);
        pause_ms(1000);
        window.Memo2.clear_lines();
        return true;
    });
    return tag_written;
}

bool baixascriptbd(ErpDatabase& db, UpdaterWindow& window, const RunContext& ctx,
                   const Settings& settings, Application& app,
                   const std::function<void(int ms)>& pause_ms) {
    try {
        net::HttpClient http([&app] { app.ProcessMessages(); });
        // The script's name is resolved against this file's address.
        const std::string updater_version_url = settings.UpdateSite + "vVURuderevorod.ini";
        window.MemoVersaoSite.add_line(http.Get(updater_version_url));
        if (ctx.BaseTag.substr(0, 4) != "BASE") {
            log::record("Script do banco: a tag \"" + ctx.BaseTag + "\" não começa com BASE");
            return true;
        }
        window.MemoVersaoSite.clear_lines();
        std::string script = "v";
        for (char c : ctx.BaseTag)
            if (c != '/')
                script += c;
        script += ".ini";
        log::record("Script do banco: " + settings.UpdateSite + script);
        window.MemoVersaoSite.add_line(http.Get(updater_version_url, script));
        if (atualizabd(db, window, ctx, pause_ms))
            return true;
        log::record("Script do banco sem a linha FIM: a tag não foi gravada");
    } catch (const std::exception& e) {
        log::record(std::string("Script do banco interrompido: ") + e.what());
    } catch (...) {
        log::record("Script do banco interrompido");
    }
    app.ShowMessage("erro... CONTATE " + upper_az(settings.SupportAddress));
    return false;
}

} // namespace vuz::db
