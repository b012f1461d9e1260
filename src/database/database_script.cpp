#include "core/text.hpp"
#include "database/erp_connection.hpp"
#include "database/parameter_check.hpp"
#include "database/script_blocks.hpp"
#include "log/update_log.hpp"
#include "net/http_client.hpp"
#include "net/url.hpp"
#include "release/signed_fetch.hpp"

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

StatementOutcome run_statement(ErpDatabase& db, const std::string& sql) {
    if (!db.TransactionActive())
        db.StartTransaction();
    try {
        if (!passes_parameter_check(sql)) {
            log::record("SQL: " + first_line(sql) + " -> não enviado (parâmetro ou texto aberto)");
            return StatementOutcome::Refused;
        }
        Statement statement(db.attachment(), db.transaction(), utf8_to_latin1(sql));
        statement.execute();
    } catch (const Error& e) {
        log::record("SQL: " + first_line(sql) + " -> falhou: " + failure_text(e));
        return StatementOutcome::Failed; // dropped; its transaction stays open for the next one
    }
    try {
        db.Commit();
    } catch (const Error& e) {
        log::record("SQL: " + first_line(sql) + " -> erro no commit: " + failure_text(e));
        throw;
    }
    log::record("SQL: " + first_line(sql) + " -> gravado");
    return StatementOutcome::Committed;
}

bool apply_database_script(ErpDatabase& db, std::vector<std::string> lines, const std::string& tag,
                           DatabaseEvents& events) {
    events.block({});
    if (!lines.empty() && lines.front().empty())
        lines.erase(lines.begin());
    events.script(lines);
    bool tag_written = false;
    for_each_block(lines, [&](const ScriptBlock& block) {
        events.block(block.lines);
        if (block.terminator) {
            write_database_tag(db, tag);
            tag_written = true;
            return false;
        }
        events.statement(run_statement(db, block.text));
        events.pause(1000);
        events.block({});
        return true;
    });
    return tag_written;
}

std::string database_script_name(const std::string& tag) {
    std::string script = "v";
    for (char c : tag)
        if (c != '/')
            script += c;
    return script + ".ini";
}

bool run_database_script(ErpDatabase& db, const RunContext& ctx, const Settings& settings,
                         DatabaseEvents& events) {
    try {
        net::HttpClient http([&events] { events.pump(); });
        // The script's name is resolved against this file's address. Nothing reads this copy,
        // so it is not verified here; the self-check verifies the one it reads.
        const std::string updater_version_url = settings.UpdateSite + "vVURuderevorod.ini";
        events.version_file(http.Get(updater_version_url));
        if (ctx.BaseTag.substr(0, 4) != "BASE") {
            log::record("Script do banco: a tag \"" + ctx.BaseTag + "\" não começa com BASE");
            return true;
        }
        events.script({});
        const std::string script = database_script_name(ctx.BaseTag);
        log::record("Script do banco: " + settings.UpdateSite + script);
        // A script whose signature does not verify is a script that is not there.
        const std::string text = release::fetch_release_text(
            http, net::resolve_url(updater_version_url, script), script, settings);
        if (apply_database_script(db, split_crlf(text), ctx.BaseTag, events))
            return true;
        log::record("Script do banco sem a linha FIM: a tag não foi gravada");
    } catch (const std::exception& e) {
        log::record(std::string("Script do banco interrompido: ") + e.what());
    } catch (...) {
        log::record("Script do banco interrompido");
    }
    events.message("erro... CONTATE " + upper_az(settings.SupportAddress));
    return false;
}

} // namespace vuz::db
