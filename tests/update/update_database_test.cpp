// "Atualizar" for the ERP's main program against Firebird: the database tag is compared with
// the version file's tag as exact text before the swap.
#include "database/erp_connection.hpp"
#include "database/script_lock.hpp"
#include "database/test_database.hpp"
#include "log/update_log.hpp"
#include "update/update_run_fixture.hpp"

#include <sstream>

namespace vuz::update {
namespace {

// A site whose script for BASE/0002 sets FONE, its HTTP server, the database login, and a
// package on the FTP server: all a run of the main program needs but its database.
class DatabaseUpdateRun : public UpdateRun {
  protected:
    // Folder served over HTTP as the update site. It holds the version file and the BASE/0002
    // script.
    test::TempDir site;
    // Optional so the HTTP server is started in SetUp, once the site's files are written.
    std::optional<test::FixtureProcess> http;

    void SetUp() override {
        site.write("vVURuderevorod.ini", "1005");
        // The script holds a single UPDATE and then FIM. Since only this script sets FONE, a null
        // FONE afterwards means the script did not run.
        site.write("vBASE0002.ini", "update pr010 set fone = '5511999990000'\r\n\r\nFIM\r\n");
        http.emplace(test::start_http_site(site.path()));
        // The site's port is known only after its server has started, so the URL is built here.
        settings.UpdateSite = "http://127.0.0.1:" + std::to_string(http->port()) + "/";
        settings.DbUser = "SYSDBA";
        settings.DbPassword = test::test_db_password();
        // The 1000-byte package that the swap must leave in VOG.exe.
        std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << package_bytes(1000);
        // start also fills in the FTP host, port and login in settings.
        start(Peer::Pyftpdlib);
    }
};

// Tags are compared as exact text. An equal tag skips the script and leaves FONE null. A tag that
// differs only in case counts as different, so the script runs and the tag is rewritten.
TEST_F(DatabaseUpdateRun, DatabaseScriptRunsOnlyWhenTheTagDiffersExactly) {
    struct Case {
        const char* stored;
        const char* fone_after; // the script sets FONE
        const char* tag_after;
    } cases[] = {
        {"BASE/0002", nullptr, "BASE/0002"},
        {"base/0002", "5511999990000", "BASE/0002"},
        {"BASE/0001", "5511999990000", "BASE/0002"},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Each case gets its own database, so a tag written by one case cannot reach the next.
        test::TestDatabase db;
        db.exec({std::string("INSERT INTO PR010 (EMPRESA, REGISTRO) VALUES ('E', '") + c.stored +
                 "')"});
        // The config tells the run where the database is. Without it the connection fails, as
        // MainProgramInAnyCaseGoesThroughTheDatabase shows.
        test::write_config(app, vuz::test::test_db_server(), db.path());
        std::ofstream(app / "VOG.exe", std::ios::binary) << "old program";
        ctx.TargetExe = "VOG.exe";
        // The stored tag is compared with this expected tag.
        ctx.BaseTag = "BASE/0002";
        // Events are reset per case, because the checks below count this run's closes and messages
        // only.
        fresh_events();

        run();

        // A single close request shows the run reached the swap.
        EXPECT_EQ(events.closes, 1);
        EXPECT_TRUE(events.unreachable.empty());
        // Any message box shown to the user counts as a failure here.
        for (const auto& m : events.messages)
            ADD_FAILURE() << m;
        session.database().Close(); // the run's connection ends with the program
        auto rows = db.query("SELECT FONE, REGISTRO FROM PR010");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], c.fone_after ? std::optional<std::string>(c.fone_after)
                                           : std::optional<std::string>());
        EXPECT_EQ(rows[0][1], std::optional<std::string>(c.tag_after));
        // The swap script's absence marks the swap as finished, so VOG.exe is read only after
        // that.
        ASSERT_TRUE(wait_until([&] { return !fs::exists(work / kShellScriptName); }));
        EXPECT_EQ(test::read_file(app / "VOG.exe"), package_bytes(1000));
        // Files whose names start with VOG2 are removed, so the next case finds the installation
        // folder as it began.
        for (const auto& e : fs::directory_iterator(app))
            if (e.path().filename().string().starts_with("VOG2"))
                fs::remove(e.path());
    }
}

// A server older than Firebird 2.5 has no MON$CONTEXT_VARIABLES: the lock is read from a
// table no server has, which brings back the same answer. Another station holds the lock as
// a newer server knows it; the run cannot see that and goes on as before there was a lock.
TEST_F(DatabaseUpdateRun, OnAServerWithoutTheMarksTableTheRunGoesOnWithoutTheLock) {
    // The stored BASE/0001 differs from the expected BASE/0002, so the script must run.
    test::TestDatabase db;
    db.exec({"INSERT INTO PR010 (EMPRESA, REGISTRO) VALUES ('E', 'BASE/0001')"});
    test::write_config(app, test::test_db_server(), db.path());
    std::ofstream(app / "VOG.exe", std::ios::binary) << "old program";
    ctx.TargetExe = "VOG.exe";
    ctx.BaseTag = "BASE/0002";
    // A second client connection stands for the other station and takes the lock before the run.
    // The ASSERT stops the test if it cannot.
    auto other = db::make_erp_database("libfbclient.so.2");
    other->DatabaseName = test::test_db_connection(db.path());
    other->Params = {"user_name=SYSDBA", "password=" + test::test_db_password(),
                     "lc_ctype=ISO8859_1"};
    other->Open();
    db::ScriptLock other_lock(*other);
    ASSERT_TRUE(other_lock.try_take());
    // The log goes to a file so the database step's lines can be compared below.
    const fs::path log_file = dir.path() / "run.log";
    log::open(log_file.string(), {});
    // Lock marks are read from a table that does not exist. The same call with an empty name,
    // after the run, restores the normal table.
    db::ScriptLock::read_marks_from_table_for_tests("NO$CONTEXT_VARIABLES");

    run();

    db::ScriptLock::read_marks_from_table_for_tests("");
    log::close();
    // No wait was reported, because the held lock went unseen.
    EXPECT_TRUE(events.waiting.empty());
    for (const auto& m : events.messages)
        ADD_FAILURE() << m;
    EXPECT_EQ(events.closes, 1);
    session.database().Close();
    // The other station's lock is released and its connection closed before the rows are read.
    other_lock.release();
    other->Close();
    auto rows = db.query("SELECT FONE, REGISTRO FROM PR010");
    ASSERT_EQ(rows.size(), 1u);
    // The script ran despite the other station's lock: FONE is set and the tag is rewritten.
    EXPECT_EQ(rows[0][0], std::optional<std::string>("5511999990000"));
    EXPECT_EQ(rows[0][1], std::optional<std::string>("BASE/0002"));
    // The database step's lines after the connection's address, in the run's order.
    std::istringstream log_text(test::read_file(log_file));
    std::vector<std::string> lines;
    // Only the text from "Banco: " or "SQL: " onward is kept. The "Banco: conectando" line is
    // dropped because it carries the connection's address.
    for (std::string line; std::getline(log_text, line);) {
        for (const char* step : {"Banco: ", "SQL: "})
            if (const auto at = line.find(step);
                at != std::string::npos && line.find("Banco: conectando") == std::string::npos)
                lines.push_back(line.substr(at));
    }
    const std::vector<std::string> expected{
        "Banco: conectado",
        "Banco: o servidor não tem MON$CONTEXT_VARIABLES (Firebird anterior a 2.5); a trava "
        "entre estações não é usada",
        "Banco: tag lida \"BASE/0001\", esperada \"BASE/0002\"; o script do banco será executado",
        "SQL: UPDATE PR010 SET FONE = '5511999990000' -> gravado",
        "Banco: tag gravada \"BASE/0002\"",
    };
    // The lock notice comes after connecting and before the tag is read, and the new tag is
    // written only after the script's statement.
    EXPECT_EQ(lines, expected);
    ASSERT_TRUE(wait_until([&] { return !fs::exists(work / kShellScriptName); }));
    EXPECT_EQ(test::read_file(app / "VOG.exe"), package_bytes(1000));
}

// Another station's connection to the same database, holding the script lock.
struct OtherStation {
    // Each OtherStation opens its own connection, separate from the session's.
    std::unique_ptr<db::ErpDatabase> connection = db::make_erp_database("libfbclient.so.2");
    std::optional<db::ScriptLock> lock;

    // The constructor throws unless it takes the lock, so every case starts with the lock held by
    // this station.
    explicit OtherStation(const test::TestDatabase& db) {
        connection->DatabaseName = test::test_db_connection(db.path());
        connection->Params = {"user_name=SYSDBA", "password=" + test::test_db_password(),
                              "lc_ctype=ISO8859_1"};
        connection->Open();
        // The lock is built on the opened connection, so it is emplaced only after Open.
        lock.emplace(*connection);
        if (!lock->try_take())
            throw Error("the other station could not take the lock");
    }
};

// Covers four ways the other station's hold can end. The tag this station reads after its wait
// decides whether it runs the script.
TEST_F(DatabaseUpdateRun, AStationThatFindsTheScriptLockHeldWaitsAndThenGoesOnAsTheTagSays) {
    enum class Other { FinishesTheScript, DiesMidScript, NeverEnds, UserCloses };
    struct Case {
        const char* name;
        Other other;
        const char* fone_after; // the script sets FONE
        const char* tag_after;
        bool swapped;
        const char* message; // the box the user sees, if any
    } cases[] = {
        {"the other station applied the script: skipped", Other::FinishesTheScript, "OUTRA",
         "BASE/0002", true, nullptr},
        {"the other station died half-way: this one runs it all", Other::DiesMidScript,
         "5511999990000", "BASE/0002", true, nullptr},
        {"the other station never ends: this one gives up", Other::NeverEnds, nullptr, "BASE/0001",
         false,
         "Outra estação não terminou a atualização do banco de dados em 0 minutos. Nada foi "
         "alterado; tente atualizar de novo mais tarde."},
        {"the user closes the window while waiting", Other::UserCloses, nullptr, "BASE/0001", false,
         nullptr},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestDatabase db;
        db.exec({"INSERT INTO PR010 (EMPRESA, REGISTRO) VALUES ('E', 'BASE/0001')"});
        test::write_config(app, test::test_db_server(), db.path());
        std::ofstream(app / "VOG.exe", std::ios::binary) << "old program";
        ctx.TargetExe = "VOG.exe";
        ctx.BaseTag = "BASE/0002";
        fresh_events();
        // Built in place so the wait callback can reset it, ending that station's connection.
        std::optional<OtherStation> other(std::in_place, db);
        // A zero wait makes the NeverEnds run give up at once, which is why its message says 0
        // minutos. The other cases get 30 minutes, far longer than they need.
        session.set_script_lock_wait(c.other == Other::NeverEnds ? std::chrono::milliseconds(0)
                                                                 : std::chrono::minutes(30));
        // The other station acts while this one waits; the wait sees what it left.
        events.on_wait = [&]() {
            // Once the other station is gone, later calls keep waiting until the run sees the lock
            // free.
            if (!other)
                return true;
            // Returning false stands for the user closing the window. The case expects an
            // unchanged database, no message and no close request.
            if (c.other == Other::UserCloses)
                return false;
            // The other station applies the whole script: its own FONE, the new tag, then the lock
            // release. This station then reads BASE/0002 and skips the script, so FONE stays
            // OUTRA.
            if (c.other == Other::FinishesTheScript) {
                EXPECT_EQ(db::run_statement(*other->connection, "UPDATE PR010 SET FONE = 'OUTRA'"),
                          db::StatementOutcome::Committed);
                db::write_database_tag(*other->connection, "BASE/0002");
                other->lock->release();
            }
            // A half-applied script: FONE is committed, but the tag stays BASE/0001 and the lock
            // is never released, so the lock goes only with the connection. This station then runs
            // the whole script, overwriting METADE.
            if (c.other == Other::DiesMidScript) {
                EXPECT_EQ(db::run_statement(*other->connection, "UPDATE PR010 SET FONE = 'METADE'"),
                          db::StatementOutcome::Committed);
            }
            // The station keeps its connection and lock, so the zero wait expires.
            if (c.other == Other::NeverEnds)
                return true;
            other.reset(); // its connection ends, as when its process dies
            return true;
        };

        run();

        const std::vector<bool> waited_then_went_on{true, false};
        const std::vector<bool> waited{true};
        // A run that goes on reports a start and an end of waiting; a run that stops reports only
        // the start.
        EXPECT_EQ(events.waiting, c.swapped ? waited_then_went_on : waited);
        std::vector<std::string> expected_messages;
        if (c.message)
            expected_messages.push_back(c.message);
        EXPECT_EQ(events.messages, expected_messages);
        // Only a run that reaches the swap asks the program to close.
        EXPECT_EQ(events.closes, c.swapped ? 1 : 0);
        // Ends a station still connected, as in NeverEnds, before the rows are read.
        other.reset();
        session.database().Close(); // the run's connection ends with the program
        auto rows = db.query("SELECT FONE, REGISTRO FROM PR010");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], c.fone_after ? std::optional<std::string>(c.fone_after)
                                           : std::optional<std::string>());
        EXPECT_EQ(rows[0][1], std::optional<std::string>(c.tag_after));
        if (c.swapped) {
            ASSERT_TRUE(wait_until([&] { return !fs::exists(work / kShellScriptName); }));
            EXPECT_EQ(test::read_file(app / "VOG.exe"), package_bytes(1000));
        } else {
            // A stopped run writes no swap script, so the old program stays in place.
            EXPECT_FALSE(fs::exists(work / kShellScriptName));
            EXPECT_EQ(test::read_file(app / "VOG.exe"), "old program");
        }
        for (const auto& e : fs::directory_iterator(app))
            if (e.path().filename().string().starts_with("VOG2"))
                fs::remove(e.path());
    }
}

} // namespace
} // namespace vuz::update
