#include "database/script_lock.hpp"

#include "database/parameter_blocks.hpp"

#include <string>

namespace vuz::db {

namespace {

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
                        std::string("SELECT MON$ATTACHMENT_ID FROM MON$CONTEXT_VARIABLES "
                                    "WHERE MON$VARIABLE_NAME = '") +
                            kScriptLockVariable +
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

bool ScriptLock::try_take() {
    if (held_)
        return true;
    std::vector<long long> others = other_marks();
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
