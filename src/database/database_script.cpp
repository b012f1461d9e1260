#include "core/text.hpp"
#include "database/erp_connection.hpp"
#include "database/parameter_check.hpp"
#include "database/script_blocks.hpp"
#include "net/http_client.hpp"

namespace vuz::db {

void executaSQL(ErpDatabase& db, const std::string& SQLText) {
    if (!db.TransactionActive())
        db.StartTransaction();
    try {
        if (!passes_parameter_check(SQLText))
            return;
        Statement statement(db.attachment(), db.transaction(), utf8_to_latin1(SQLText));
        statement.execute();
    } catch (const Error&) {
        return; // the statement is dropped; its transaction stays open for the next one
    }
    db.Commit();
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
        window.MemoVersaoSite.add_line(http.Get(settings.UpdateSite + "vVURuderevorod.ini"));
        if (ctx.BaseTag.substr(0, 4) != "BASE")
            return true;
        window.MemoVersaoSite.clear_lines();
        std::string script = "v";
        for (char c : ctx.BaseTag)
            if (c != '/')
                script += c;
        script += ".ini";
        window.MemoVersaoSite.add_line(http.Get(script));
        if (atualizabd(db, window, ctx, pause_ms))
            return true;
    } catch (...) {
    }
    app.ShowMessage("erro... CONTATE " + upper_az(settings.SupportAddress));
    return false;
}

} // namespace vuz::db
