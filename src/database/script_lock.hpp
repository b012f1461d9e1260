#pragma once
// The database's script lock: at most one station at a time reads the tag and runs a
// version's script. The Firebird server itself holds it, as a session variable of the
// holder's connection, so it changes nothing of the ERP's schema, takes no lock a script
// could meet, and vanishes with the connection when its holder dies.
//
// Taking it is an election over the monitoring tables, whose every read is one consistent
// picture of all connections: a station raises its mark only when it sees no other mark,
// then holds the lock when a new picture shows its mark alone. Two stations that raised
// theirs together both see each other; the one on the older connection keeps its mark and
// the other lowers it, so one of them goes on.
//
// MON$CONTEXT_VARIABLES came with Firebird 2.5. An older server answers the first look with
// "Table unknown": the run then goes on without the lock, as before there was one, and says
// so in the log.
#include "database/erp_connection.hpp"

#include <string>

namespace vuz::db {

// The session variable (namespace USER_SESSION) that marks a station taking or holding the
// lock. Stations see each other's marks only when they connect as the same user or as the
// database's administrator, as the ERP's stations do with the updater's one DbUser.
inline constexpr const char* kScriptLockVariable = "VUZURE_SCRIPT_LOCK";

class ScriptLock {
  public:
    // `db` must be connected and outlive the lock.
    explicit ScriptLock(ErpDatabase& db);
    // Lowers the mark; a connection that is gone has lost it already.
    ~ScriptLock();
    ScriptLock(const ScriptLock&) = delete;
    ScriptLock& operator=(const ScriptLock&) = delete;

    // One look: true when this connection holds the lock (from then on until release()).
    // Throws FirebirdError when the server cannot be asked.
    bool try_take();
    bool held() const { return held_; }
    void release() noexcept;

    // True for the error a server gives about a table it does not have, which is what a
    // server older than Firebird 2.5 answers about MON$CONTEXT_VARIABLES.
    static bool names_a_missing_table(const FirebirdError& e);
    // For tests, which have no such server: the election reads this table instead, and a name
    // no server has brings back the very error an older one gives. Empty restores
    // MON$CONTEXT_VARIABLES.
    static void read_marks_from_table_for_tests(std::string table);

  private:
    // The connections other than this one whose mark is up, oldest first.
    std::vector<long long> other_marks();
    void set_mark(bool up);

    ErpDatabase& db_;
    long long connection_id_ = 0;
    bool marked_ = false;
    bool held_ = false;
    bool server_without_marks_ = false;
};

} // namespace vuz::db
