/*
 * Reads and writes the database tag, REGISTRO of table PR010, inside the connection's one
 * transaction, which is started when none is active. Reading takes the row the plain SELECT
 * returns first. Writing finds the first row in primary-key order through the system tables and
 * updates it by RDB$DB_KEY, or inserts a row into an empty table. It then commits, logs and beeps.
 */
#include "core/text.hpp"
#include "database/erp_connection.hpp"
#include "log/update_log.hpp"
#include "platform/message_beep.hpp"

#include <optional>

namespace vuz::db {
namespace {

// Reuses an open transaction, so a write commits any earlier uncommitted statements together with
// the tag.
void start_if_inactive(ErpDatabase& db) {
    if (!db.TransactionActive())
        db.StartTransaction();
}

// Wraps a name in double quotes and doubles any quote inside it, so a"b becomes "a""b".
std::string quoted_identifier(const std::string& name) {
    std::string out = "\"";
    for (char c : name)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// The table's primary-key columns in key order, as an ORDER BY clause; empty without a key,
// which leaves the rows in the database's natural order.
std::string primary_key_order(ErpDatabase& db) {
    // The stored field names are blank-padded, hence TRIM. For key columns ID then SEQ, the result
    // is ORDER BY "ID", "SEQ".
    Statement keys(db.attachment(), db.transaction(),
                   "SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C "
                   "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                   "WHERE C.RDB$RELATION_NAME = 'PR010' AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                   "ORDER BY S.RDB$FIELD_POSITION");
    keys.execute();
    std::string order;
    while (auto row = keys.fetch()) {
        if (!(*row)[0])
            continue;
        order += order.empty() ? " ORDER BY " : ", ";
        order += quoted_identifier(*(*row)[0]);
    }
    return order;
}

} // namespace

std::string read_database_tag(ErpDatabase& db) {
    start_if_inactive(db);
    Statement query(db.attachment(), db.transaction(), "SELECT REGISTRO FROM PR010");
    query.execute();
    auto row = query.fetch();
    // No row and a null REGISTRO both give an empty tag.
    if (!row || !(*row)[0])
        return {};
    return latin1_to_utf8(*(*row)[0]);
}

void write_database_tag(ErpDatabase& db, const std::string& tag) {
    start_if_inactive(db);
    const std::string first_row = "SELECT FIRST 1 RDB$DB_KEY FROM PR010" + primary_key_order(db);
    std::optional<std::string> key;
    {
        // The block ends the SELECT before the update is prepared. key holds the row's RDB$DB_KEY
        // bytes, which go back unchanged as a parameter.
        Statement find(db.attachment(), db.transaction(), first_row);
        find.execute();
        if (auto row = find.fetch())
            key = (*row)[0];
    }
    // The tag travels as a value, never as part of the statement's text.
    const std::string value = utf8_to_latin1(tag);
    if (key) {
        Statement update(db.attachment(), db.transaction(),
                         "UPDATE PR010 SET REGISTRO = ? WHERE RDB$DB_KEY = ?");
        update.execute({value, *key});
    } else {
        Statement insert(db.attachment(), db.transaction(),
                         "INSERT INTO PR010 (REGISTRO) VALUES (?)");
        insert.execute({value});
    }
    // A failed commit is logged and rethrown, and the transaction stays active.
    try {
        db.Commit();
    } catch (const std::exception& e) {
        log::record("Banco: erro no commit da tag \"" + tag + "\": " + e.what());
        throw;
    }
    log::record("Banco: tag gravada \"" + tag + "\"");
    platform::message_beep_ok();
}

} // namespace vuz::db
