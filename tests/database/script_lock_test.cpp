// The database's script lock on the real server: one station at a time, gone with its
// holder's connection, and out of the way of the scripts the holder runs.
#include "database/erp_connection.hpp"
#include "database/erp_database.hpp"
#include "database/script_lock.hpp"
#include "database/test_database.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// Several connections end with the test: LeakSanitizer's end-of-process thread scan trips
// over the client library's threads ("Tracer caught signal 11"), so this binary runs without
// the leak check (AddressSanitizer's other checks stay).
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace vuz::db {
namespace {

// A station's connection to the test database, as the updater opens it.
std::unique_ptr<ErpDatabase> station(const test::TestDatabase& db) {
    auto erp = make_erp_database("libfbclient.so.2");
    erp->DatabaseName = test::test_db_connection(db.path());
    erp->Params = {"user_name=SYSDBA", "password=" + test::test_db_password(),
                   "lc_ctype=ISO8859_1"};
    erp->Open();
    return erp;
}

TEST(ScriptLock, OneStationOfThoseThatLookTogetherHoldsItThenTheNext) {
    test::TestDatabase db;
    constexpr int kStations = 5;
    std::vector<std::unique_ptr<ErpDatabase>> connections;
    std::vector<std::unique_ptr<ScriptLock>> locks;
    for (int i = 0; i < kStations; ++i) {
        connections.push_back(station(db));
        locks.push_back(std::make_unique<ScriptLock>(*connections.back()));
    }
    // Every station raises its mark before any looks again: the worst interleaving.
    std::vector<bool> first;
    for (auto& lock : locks)
        first.push_back(lock->try_take());
    EXPECT_EQ(std::count(first.begin(), first.end(), true), 1) << "the first looks";

    // Each round, whoever holds it finishes and lets go; the others keep looking.
    std::vector<int> order;
    for (int round = 0; round < kStations; ++round) {
        int holders = 0;
        int holder = -1;
        for (int attempt = 0; attempt < 10 && holders == 0; ++attempt)
            for (int i = 0; i < kStations; ++i)
                if (locks[i] && locks[i]->try_take())
                    ++holders, holder = i;
        ASSERT_EQ(holders, 1) << "round " << round;
        order.push_back(holder);
        locks[holder]->release();
        locks[holder].reset();
    }
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4})) << "each station held it once";
}

TEST(ScriptLock, GoesWithTheHoldersConnection) {
    test::TestDatabase db;
    auto holder_db = station(db);
    auto waiter_db = station(db);
    ScriptLock holder(*holder_db);
    ScriptLock waiter(*waiter_db);
    ASSERT_TRUE(holder.try_take());
    EXPECT_FALSE(waiter.try_take());
    holder_db->Close(); // the server sees the connection end, as when the process dies
    EXPECT_TRUE(waiter.try_take());
}

TEST(ScriptLock, TheHolderRunsEveryKindOfScriptWhileOthersWait) {
    struct Case {
        const char* name;
        std::vector<std::string> blocks;
        const char* check; // a query whose one value shows the script ran
        const char* expected;
    } cases[] = {
        {"an update of PR010",
         {"UPDATE PR010 SET FONE = '5511999990000'"},
         "SELECT FONE FROM PR010",
         "5511999990000"},
        {"a column added to PR010",
         {"ALTER TABLE PR010 ADD NOVA INTEGER", "UPDATE PR010 SET NOVA = 7"},
         "SELECT NOVA FROM PR010",
         "7"},
        {"a table created, then filled",
         {"CREATE TABLE NOVA_TABELA (ID INTEGER)", "INSERT INTO NOVA_TABELA VALUES (42)"},
         "SELECT ID FROM NOVA_TABELA",
         "42"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestDatabase db;
        db.exec({"INSERT INTO PR010 (EMPRESA, REGISTRO) VALUES ('E', 'BASE/0001')"});
        auto holder_db = station(db);
        ScriptLock holder(*holder_db);
        ASSERT_TRUE(holder.try_take());
        std::vector<std::unique_ptr<ErpDatabase>> waiters;
        std::vector<std::unique_ptr<ScriptLock>> waiting;
        for (int i = 0; i < 3; ++i) {
            waiters.push_back(station(db));
            waiting.push_back(std::make_unique<ScriptLock>(*waiters.back()));
            EXPECT_FALSE(waiting.back()->try_take());
        }
        for (const auto& sql : c.blocks) {
            SCOPED_TRACE(sql);
            EXPECT_EQ(run_statement(*holder_db, sql), StatementOutcome::Committed);
            for (auto& w : waiting)
                EXPECT_FALSE(w->try_take());
        }
        write_database_tag(*holder_db, "BASE/0002");
        holder.release();
        holder_db->Close();
        for (auto& w : waiters)
            w->Close();
        auto rows = db.query(c.check);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], std::optional<std::string>(c.expected));
        EXPECT_EQ(db.tags(), (std::vector<std::optional<std::string>>{"BASE/0002"}));
    }
}

} // namespace
} // namespace vuz::db
