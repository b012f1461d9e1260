// The database's script lock on the real server: one station at a time, gone with its
// holder's connection, and out of the way of the scripts the holder runs.
#include "database/erp_connection.hpp"
#include "database/erp_database.hpp"
#include "database/parameter_blocks.hpp"
#include "database/script_lock.hpp"
#include "database/test_database.hpp"
#include "log/update_log.hpp"
#include "support/temp_dir.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>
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

// The error a query gets from the real server, or nothing when it runs.
std::optional<FirebirdError> error_of_query(ErpDatabase& erp, const std::string& sql) {
    try {
        Transaction tr;
        tr.start(erp.attachment(), transaction_parameter_block());
        Statement(erp.attachment(), tr, sql).execute();
        return std::nullopt;
    } catch (const FirebirdError& e) {
        return e;
    }
}

// A server older than Firebird 2.5 answers about MON$CONTEXT_VARIABLES as any server answers
// about a table it lacks: that answer, from the real server, is what the lock must know.
TEST(ScriptLock, KnowsTheServersAnswerForATableItDoesNotHave) {
    test::TestDatabase db;
    auto erp = station(db);
    struct Case {
        const char* sql;
        bool missing_table;
    } cases[] = {
        {"SELECT MON$ATTACHMENT_ID FROM NO$CONTEXT_VARIABLES", true},
        {"SELECT 1 FROM NO_SUCH_TABLE", true},
        // the same SQLCODE, -204, for what is not a table
        {"EXECUTE PROCEDURE NO_SUCH_PROCEDURE", false},
        {"SELECT NO_SUCH_COLUMN FROM MON$CONTEXT_VARIABLES", false},
        {"SELECT FROM WHERE", false},
        {"INSERT INTO PR010 (CEP) VALUES ('not a number')", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        auto error = error_of_query(*erp, c.sql);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(ScriptLock::names_a_missing_table(*error), c.missing_table) << error->what();
        if (c.missing_table) {
            EXPECT_NE(std::string(error->what()).find("Table unknown"), std::string::npos)
                << error->what();
        }
    }
    EXPECT_FALSE(error_of_query(*erp, "SELECT MON$ATTACHMENT_ID FROM MON$CONTEXT_VARIABLES"))
        << "this server has the table the lock reads";
}

// The lock read from a table the server does not have, as on a server older than 2.5.
class WithoutMarksTable : public ::testing::Test {
  protected:
    test::TempDir dir;
    std::filesystem::path log_file = dir.path() / "log.txt";

    WithoutMarksTable() {
        log::open(log_file.string(), {});
        ScriptLock::read_marks_from_table_for_tests("NO$CONTEXT_VARIABLES");
    }
    ~WithoutMarksTable() override {
        ScriptLock::read_marks_from_table_for_tests("");
        log::close();
    }
    std::vector<std::string> log_lines_with(const std::string& part) {
        std::vector<std::string> found;
        if (!std::filesystem::exists(log_file))
            return found; // nothing was written
        std::istringstream in(test::read_file(log_file));
        for (std::string line; std::getline(in, line);)
            if (line.find(part) != std::string::npos)
                found.push_back(line);
        return found;
    }
};

TEST_F(WithoutMarksTable, EveryStationGoesOnAsWithoutTheLockAndTheLogSaysWhy) {
    test::TestDatabase db;
    db.exec({"INSERT INTO PR010 (EMPRESA, REGISTRO) VALUES ('E', 'BASE/0001')"});
    auto first_db = station(db);
    auto second_db = station(db);
    ScriptLock first(*first_db);
    ScriptLock second(*second_db);
    EXPECT_TRUE(first.try_take());
    EXPECT_TRUE(second.try_take()) << "no election without the table";
    EXPECT_TRUE(first.try_take()) << "asked once: the server does not get the table later";
    EXPECT_EQ(read_database_tag(*first_db), "BASE/0001");
    EXPECT_EQ(run_statement(*first_db, "UPDATE PR010 SET FONE = '5511999990000'"),
              StatementOutcome::Committed);
    write_database_tag(*first_db, "BASE/0002");
    first.release();
    second.release();

    const auto lines = log_lines_with("MON$CONTEXT_VARIABLES");
    ASSERT_EQ(lines.size(), 2u) << "one line per station";
    EXPECT_NE(lines[0].find("Banco: o servidor não tem MON$CONTEXT_VARIABLES (Firebird anterior "
                            "a 2.5); a trava entre estações não é usada"),
              std::string::npos)
        << lines[0];
    first_db->Close();
    second_db->Close();
    EXPECT_EQ(db.query("SELECT FONE FROM PR010")[0][0],
              std::optional<std::string>("5511999990000"));
    EXPECT_EQ(db.tags(), (std::vector<std::optional<std::string>>{"BASE/0002"}));
}

TEST_F(WithoutMarksTable, AnotherErrorOfTheFirstLookStillReachesTheCaller) {
    test::TestDatabase db;
    auto erp = station(db);
    ScriptLock lock(*erp);
    // A table the server has, without the columns the election reads: "Column unknown".
    ScriptLock::read_marks_from_table_for_tests("RDB$DATABASE");
    EXPECT_THROW(lock.try_take(), FirebirdError);
    EXPECT_FALSE(lock.held());
    EXPECT_TRUE(log_lines_with("MON$CONTEXT_VARIABLES").empty());
}

} // namespace
} // namespace vuz::db
