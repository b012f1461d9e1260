#include "database/script_lock.hpp"

#include "database/parameter_blocks.hpp"
#include "log/update_log.hpp"

#include <string>
#include <utility>

namespace vuz::db {

namespace {

constexpr const char* kMarksTable = "MON$CONTEXT_VARIABLES";

std::string& marks_table() {
    static std::string table = kMarksTable;
    return table;
}

// Each look runs in a transaction of its own: the server takes its picture of the
// monitoring tables once per transaction, and the script's transaction must not be touched.
template <class Work> auto in_own_transaction(ErpDatabase& db, Work&& work) {
    Transaction tr;
    tr.start(db.attachment(), transaction_parameter_block());
    auto result = work(tr);
    tr.commit();
    return result;
}

} // namespace

ScriptLock::ScriptLock(ErpDatabase& db) : db_(db) {
    connection_id_ = in_own_transaction(db_, [this](Transaction& tr) {
        Statement query(db_.attachment(), tr, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
        query.execute();
        auto row = query.fetch();
        return row && (*row)[0] ? std::stoll(*(*row)[0]) : 0LL;
    });
}

ScriptLock::~ScriptLock() {
    release();
}

std::vector<long long> ScriptLock::other_marks() {
    return in_own_transaction(db_, [this](Transaction& tr) {
        Statement query(db_.attachment(), tr,
                        "SELECT MON$ATTACHMENT_ID FROM " + marks_table() +
                            " WHERE MON$VARIABLE_NAME = '" + kScriptLockVariable +
                            "' AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                            "ORDER BY MON$ATTACHMENT_ID");
        query.execute();
        std::vector<long long> ids;
        while (auto row = query.fetch())
            if ((*row)[0])
                ids.push_back(std::stoll(*(*row)[0]));
        return ids;
    });
}

void ScriptLock::set_mark(bool up) {
    in_own_transaction(db_, [this, up](Transaction& tr) {
        Statement statement(db_.attachment(), tr,
                            std::string("SELECT RDB$SET_CONTEXT('USER_SESSION', '") +
                                kScriptLockVariable + "', " + (up ? "'1'" : "NULL") +
                                ") FROM RDB$DATABASE");
        statement.execute();
        statement.fetch();
        return 0;
    });
    marked_ = up;
}

bool ScriptLock::names_a_missing_table(const FirebirdError& e) {
    return e.has_code(isc_dsql_relation_err);
}

void ScriptLock::read_marks_from_table_for_tests(std::string table) {
    marks_table() = table.empty() ? kMarksTable : std::move(table);
}

bool ScriptLock::try_take() {
    if (held_ || server_without_marks_)
        return true;
    std::vector<long long> others;
    try {
        others = other_marks();
    } catch (const FirebirdError& e) {
        // Only the first look can meet it: a server that answered once has the table.
        if (marked_ || !names_a_missing_table(e))
            throw;
        log::record("Banco: o servidor não tem MON$CONTEXT_VARIABLES (Firebird anterior a "
                    "2.5); a trava entre estações não é usada");
        server_without_marks_ = true;
        return true;
    }
    if (!marked_) {
        // Someone holds it or is taking it: wait without getting in their way.
        if (!others.empty())
            return false;
        set_mark(true);
        others = other_marks();
    }
    if (others.empty()) {
        held_ = true;
        return true;
    }
    // Marks raised together: the oldest connection keeps its mark and will find itself
    // alone once the others have lowered theirs.
    if (others.front() < connection_id_)
        set_mark(false);
    return false;
}

void ScriptLock::release() noexcept {
    held_ = false;
    if (!marked_)
        return;
    try {
        if (db_.Connected())
            set_mark(false);
    } catch (...) {
        // The server has dropped the connection, and the mark with it.
    }
    marked_ = false;
}

} // namespace vuz::db
