#include "core/text.hpp"
#include "database/erp_connection.hpp"
#include "database/parameter_check.hpp"
#include "database/script_blocks.hpp"
#include "database/script_progress.hpp"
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

// The connection itself is gone: no later statement can run, so the script cannot be said
// to have been tried to its end.
bool connection_lost(const Error& e) {
    const auto* fb = dynamic_cast<const FirebirdError*>(&e);
    if (!fb)
        return false;
    switch (fb->gds_code) {
    case 335544528L: // isc_shutdown
    case 335544648L: // isc_conn_lost
    case 335544721L: // isc_network_error
    case 335544726L: // isc_net_read_err
    case 335544727L: // isc_net_write_err
    case 335544741L: // isc_lost_db_connection
    case 335544856L: // isc_att_shutdown
    case 335544971L: // isc_net_server_shutdown
        return true;
    default:
        return false;
    }
}

// The statements before the script's "FIM" (all of them without one): the most blocks a run
// can have committed, counted as apply_database_script counts them.
int64_t statement_blocks(std::vector<std::string> lines) {
    if (!lines.empty() && lines.front().empty())
        lines.erase(lines.begin());
    int64_t count = 0;
    for_each_block(lines, [&](const ScriptBlock& block) {
        if (block.terminator)
            return false;
        ++count;
        return true;
    });
    return count;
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
        if (connection_lost(e))
            throw;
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
                           DatabaseEvents& events, const ScriptResume& resume) {
    events.block({});
    if (!lines.empty() && lines.front().empty())
        lines.erase(lines.begin());
    events.script(lines);
    bool tag_written = false;
    int64_t index = 0;
    for_each_block(lines, [&](const ScriptBlock& block) {
        ++index;
        if (index <= resume.skip && !block.terminator)
            return true; // committed by an earlier run
        events.block(block.lines);
        if (block.terminator) {
            write_database_tag(db, tag);
            tag_written = true;
            return false;
        }
        const StatementOutcome outcome = run_statement(db, block.text);
        if (outcome == StatementOutcome::Committed && resume.committed)
            resume.committed(index);
        events.statement(outcome);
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
    const bool names_script = ctx.BaseTag.substr(0, 4) == "BASE";
    try {
        net::HttpClient http([&events] { events.pump(); });
        // The script's name is resolved against this file's address. It is verified as every
        // file of the site is: with ReleaseKeys, nothing unverified reaches the window.
        const std::string updater_version_file = "vVURuderevorod.ini";
        const std::string updater_version_url = settings.UpdateSite + updater_version_file;
        http.BodyLimit = net::http_version_file_limit;
        http.Deadline = settings.NetworkTimeout;
        events.version_file(
            release::fetch_release_text(http, updater_version_url, updater_version_file, settings));
        if (!names_script) {
            log::record("Script do banco: a tag \"" + ctx.BaseTag + "\" não começa com BASE");
            return true;
        }
        events.script({});
        const std::string script = database_script_name(ctx.BaseTag);
        log::record("Script do banco: " + settings.UpdateSite + script);
        http.BodyLimit = net::http_script_limit;
        // A script whose signature does not verify is a script that is not there.
        const std::string text = release::fetch_release_text(
            http, net::resolve_url(updater_version_url, script), script, settings);

        // A run that lost its connection left how far it got: go on after its last commit.
        // A record that cannot be trusted is passed over, and the script runs from its start.
        std::vector<std::string> lines = split_crlf(text);
        const std::string progress_path = script_progress_path(ctx.AppFolder, script);
        const ScriptProgressKey progress_key = script_progress_key(settings.DbPassword);
        ScriptProgress progress{database_identity(db.DatabaseName), ctx.BaseTag,
                                script_fingerprint(text), 0};
        std::string refusal;
        const auto record = read_script_progress(progress_path, progress_key, refusal);
        ScriptResume resume;
        if (refusal.empty())
            resume.skip = blocks_to_skip(record, progress, statement_blocks(lines), refusal);
        if (!refusal.empty())
            log::record("Script do banco: registro de progresso " + progress_path +
                        " ignorado: " + refusal);
        if (resume.skip > 0)
            log::record("Script do banco: retomado após o bloco " + std::to_string(resume.skip) +
                        ", o último gravado na execução interrompida");
        resume.committed = [&](int64_t blocks) {
            progress.blocks_done = blocks;
            write_script_progress(progress_path, progress, progress_key);
        };
        const bool tag_written =
            apply_database_script(db, std::move(lines), ctx.BaseTag, events, resume);
        // Every block was tried: a later run starts the script afresh.
        remove_script_progress(progress_path);
        if (!tag_written)
            // Without its "FIM" the tag stays, and the next run offers the script again.
            log::record("Script do banco sem a linha FIM: a tag não foi gravada");
        return true;
    } catch (const std::exception& e) {
        log::record(std::string("Script do banco interrompido: ") + e.what());
    } catch (...) {
        log::record("Script do banco interrompido");
    }
    events.message("erro... CONTATE " + upper_az(settings.SupportAddress));
    // A tag that names no script leaves the database as it is whatever the failure: the
    // program may go on to its swap.
    return !names_script;
}

} // namespace vuz::db
