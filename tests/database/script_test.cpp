// The database script against the test Firebird server and the HTTP fixture site: what the
// statements leave in the database, the tag written at "FIM", the pauses and the message.
#include "core/text.hpp"
#include "database/erp_connection.hpp"
#include "database/script_progress.hpp"
#include "log/update_log.hpp"
#include "recording_database_events.hpp"
#include "release/signing_fixtures.hpp"
#include "support/peers.hpp"
#include "support/temp_dir.hpp"
#include "test_database.hpp"

#include <cstdio>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace {

using vuz::test::Row;
using Tags = std::vector<std::optional<std::string>>;

const std::string kError = "erro... CONTATE HTTP://SUPORTE.EXEMPLO.COM.BR/";

// Members are built in the order they are declared. `rewrites` reads app_folder, and `http` reads
// both site and rewrites, so those three must stay above `http`.
struct Script : ::testing::Test {
    // A new database for each test. The TestDatabase constructor has already created table PR010
    // with no primary key.
    vuz::test::TestDatabase database;
    // The folder the HTTP fixture serves: whatever a test writes here is what the step downloads.
    vuz::test::TempDir site;
    // Holds ConfigPersonal.ini, the `rewrites` file and the TEMP folder where progress records are
    // kept.
    vuz::test::TempDir app_folder;
    // A line "NAME ROUTE" in `rewrites` serves NAME through a fault route.
    std::filesystem::path rewrites = app_folder.path() / "rewrites";
    // The rewrite file need not exist when the site starts. Several tests write it later, before
    // calling run().
    vuz::test::FixtureProcess http =
        vuz::test::start_http_site(site.path(), {"--rewrite-file", rewrites.string()});
    bool completed = false; // what the step told the run: the program may be swapped
    // BaseTag is the announced tag and picks the script's name. For example, "BASE/2020/07" gives
    // "vBASE202007.ini": a leading 'v', the slashes dropped, then ".ini".
    vuz::RunContext ctx;
    vuz::Settings settings;
    // Records what the step reports: pauses, messages, version files, script lines, statement
    // outcomes and blocks. on_pause lets a test act at each pause.
    vuz::test::RecordingDatabaseEvents events;
    // finish() destroys this object, so any test that runs the step again first assigns a new one.
    std::unique_ptr<vuz::db::ErpDatabase> erp = vuz::db::make_erp_database();

    Script() {
        // The folder path ends in '/', so the step can append file names such as
        // ConfigPersonal.ini directly.
        ctx.AppFolder = app_folder.path().string() + "/";
        ctx.BaseTag = "BASE/2020/07";
        settings.UpdateSite = "http://127.0.0.1:" + std::to_string(http.port()) + "/";
        settings.SupportAddress = "http://suporte.exemplo.com.br/";
        settings.DbPassword = vuz::test::test_db_password();
        // Points the program's config at the test server and this test's database. Tests that loop
        // rewrite it for a per-case database.
        vuz::test::write_config(app_folder.path(), vuz::test::test_db_server(), database.path());
        // The updater's version file has to be on the site: the step reads it first, and a failure
        // there stops a script run (see AFailedVersionFileStopsOnlyAStepThatNamesAScript).
        site.write("vVURuderevorod.ini", "1.0.0.5\r\n");
    }

    // Publishes `script` (ISO-8859-1 bytes, served without a character set) and runs the
    // database step as the update run does.
    std::string run(const std::string& script, const char* file = "vBASE202007.ini") {
        // The script is published before the connection opens, so the step fetches this text.
        site.write(file, script);
        vuz::db::open_erp_database(*erp, ctx, settings, events);
        std::string tag = vuz::db::read_database_tag(*erp);
        // `completed` is overwritten on every call, so each case in a loop checks only its own
        // run.
        completed = vuz::db::run_database_script(*erp, ctx, settings, events);
        return tag;
    }
    // Tests call this before checking the database. The checks then see the state in which the
    // program leaves it on exiting.
    void finish() { erp.reset(); } // the program's end: the connection closes
};

TEST_F(Script, RunsEachStatementPausesAndWritesTheTagAtFim) {
    // Seeds one row with an old tag, so the read returns it and the write must replace it in that
    // same row.
    database.exec({"INSERT INTO PR010 (EMPRESA, REGISTRO) VALUES ('X', 'BASE/2019')"});
    EXPECT_EQ(run("alter table pr010 add nova integer\r\n\r\nupdate pr010 set nova = 5\r\n\r\nFIM"),
              "BASE/2019");
    finish();
    // One 1000 pause follows each of the two statement blocks. The "FIM" block adds none.
    EXPECT_EQ(events.pauses, (std::vector<int>{1000, 1000}));
    // NOVA = 5 shows the ALTER committed before the UPDATE ran. The single row now holds the
    // announced tag.
    EXPECT_EQ(database.query("SELECT NOVA, REGISTRO FROM PR010"),
              (std::vector<Row>{{"5", "BASE/2020/07"}}));
    // A run that reaches "FIM" with every statement committed shows no message.
    EXPECT_TRUE(events.messages.empty());
    EXPECT_EQ(events.block_lines, (std::vector<std::string>{"FIM", ""}));
}

TEST_F(Script, AStatementOverSeveralLinesRunsAsOne) {
    // An empty line separates blocks. The three lines of the CREATE are one block and run as one
    // statement, and lower-case "fim" still ends the script.
    run("create table novidade (\r\n  a integer,\r\n  b varchar(5))\r\n\r\n"
        "insert into novidade values (1, 'um')\r\n\r\nfim\r\n");
    finish();
    // The literal 'um' is stored as "UM": the script text is upper-cased, string literals
    // included.
    EXPECT_EQ(database.query("SELECT A, B FROM NOVIDADE"), (std::vector<Row>{{"1", "UM"}}));
    EXPECT_EQ(database.tags(), (Tags{"BASE/2020/07"}));
}

TEST_F(Script, OnlyLettersAToZAreUpperCased) {
    database.exec({"INSERT INTO PR010 (EMPRESA) VALUES ('x')"});
    // The two non-ASCII bytes between 'a' and 'o' are ISO-8859-1, as the site serves them.
    run("update pr010 set empresa = 'acme', cidade = 'a\xe7\xe3o'\r\n\r\nFIM");
    finish();
    auto rows = database.query("SELECT EMPRESA, CIDADE FROM PR010");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "ACME");
    // Only 'a' and 'o' changed case. The two non-ASCII bytes are stored unchanged and converted
    // here for comparison.
    EXPECT_EQ(vuz::latin1_to_utf8(*rows[0][1]), "AçãO");
}

// One way a script can end: the pauses it should cause and whether the announced tag reaches
// PR010.
struct Ending {
    const char* name;
    std::string script;
    std::vector<int> pauses;
    bool tag_written;
};

// Traced cases: with "FIM first" there are no pauses and the tag is written, so nothing after
// "FIM" runs. The empty script still causes one pause and writes no tag. Blanks and lower case
// around "fim" still end the script, but "FIM;" does not.
TEST_F(Script, TheTerminatorDecidesWhetherTheTagIsWritten) {
    const std::string a = "insert into pr010 (empresa) values ('a')\r\n";
    const Ending endings[] = {
        {"two empty lines add an empty statement",
         a + "\r\n\r\n" + a + "\r\nFIM",
         {1000, 1000, 1000},
         true},
        {"FIM without a line end", a + "\r\nFIM", {1000}, true},
        {"fim with blanks", a + "\r\n  fim \r\n", {1000}, true},
        {"no FIM", a + "\r\n" + a, {1000, 1000, 1000}, false},
        {"FIM; is no terminator", a + "\r\nFIM;\r\n", {1000, 1000, 1000}, false},
        {"FIM first", "FIM\r\n\r\n" + a, {}, true},
        {"FIM followed by a line", "FIM\r\n" + a + "\r\n", {1000, 1000, 1000}, false},
        {"empty script", "", {1000}, false},
        {"first of two empty lines dropped", "\r\n\r\n" + a + "\r\nFIM", {1000, 1000}, true},
    };
    for (const auto& e : endings) {
        SCOPED_TRACE(e.name);
        // A fresh database per case, so rows and tags from one ending cannot leak into the next.
        vuz::test::TestDatabase db;
        vuz::test::write_config(app_folder.path(), vuz::test::test_db_server(), db.path());
        erp = vuz::db::make_erp_database();
        // Only pauses and messages are cleared between cases; the other recorded lists keep
        // growing, and no check below reads them.
        events.pauses.clear();
        run(e.script);
        finish();
        EXPECT_EQ(events.pauses, e.pauses);
        auto tags = db.tags();
        // Each case's inserts add rows with no tag, so the check looks for the tag in any row
        // rather than comparing the whole list.
        bool written = std::find(tags.begin(), tags.end(), "BASE/2020/07") != tags.end();
        EXPECT_EQ(written, e.tag_written);
        // Every block was tried: with or without "FIM" there is no message, and the program
        // is swapped.
        EXPECT_TRUE(events.messages.empty());
        // Even a script with no "FIM" leaves `completed` true. Only the tag records whether the
        // terminator was reached.
        EXPECT_TRUE(completed);
        events.messages.clear();
    }
}

TEST_F(Script, EmptyTableGetsANewRowHoldingOnlyTheTag) {
    // With PR010 empty, the read gives "". The write then inserts a row whose other columns stay
    // NULL.
    EXPECT_EQ(run("FIM"), "");
    finish();
    EXPECT_EQ(database.query("SELECT EMPRESA, CEP, REGISTRO FROM PR010"),
              (std::vector<Row>{{std::nullopt, std::nullopt, "BASE/2020/07"}}));
}

TEST_F(Script, NullTagReadsAsEmptyAndIsReplaced) {
    database.exec({"INSERT INTO PR010 (EMPRESA) VALUES ('X')"});
    // A NULL REGISTRO reads as "", and the write fills it in the existing row without adding one.
    EXPECT_EQ(run("FIM"), "");
    finish();
    EXPECT_EQ(database.query("SELECT EMPRESA, REGISTRO FROM PR010"),
              (std::vector<Row>{{"X", "BASE/2020/07"}}));
}

TEST_F(Script, TagIsReadFromTheFirstRowAndWrittenToTheFirstInKeyOrder) {
    database.exec({"DROP TABLE PR010"});
    // PR010 is rebuilt with CNPJ as primary key, so "first in key order" has a meaning.
    database.exec({vuz::test::pr010_table(true)});
    // '2' is inserted before '1'. The tag is read from the row the unordered select returns first,
    // here '2' ("SEGUNDO"), but is written to the row with the lowest key, '1'.
    database.exec({"INSERT INTO PR010 (CNPJ, REGISTRO) VALUES ('2', 'SEGUNDO')",
                   "INSERT INTO PR010 (CNPJ, REGISTRO) VALUES ('1', 'PRIMEIRO')"});
    EXPECT_EQ(run("FIM"), "SEGUNDO");
    finish();
    EXPECT_EQ(database.query("SELECT CNPJ, REGISTRO FROM PR010 ORDER BY CNPJ"),
              (std::vector<Row>{{"1", "BASE/2020/07"}, {"2", "SEGUNDO"}}));
}

TEST_F(Script, ATagNotBeginningWithBaseFetchesNoScript) {
    // A tag that does not start with "BASE" names no script. The file is published under the name
    // it would map to only to show that it is not fetched.
    ctx.BaseTag = "VERSAO7";
    run("insert into pr010 (empresa) values ('a')\r\n\r\nFIM", "vVERSAO7.ini");
    finish();
    EXPECT_TRUE(database.tags().empty());
    EXPECT_TRUE(events.pauses.empty());
    EXPECT_TRUE(events.messages.empty());
    // The version file was read, and no script.
    EXPECT_EQ(events.version_files, std::vector<std::string>{"1.0.0.5\r\n"});
    EXPECT_TRUE(events.script_lines.empty());
    EXPECT_TRUE(events.statements.empty());
}

TEST_F(Script, AScriptCutShortRunsNothing) {
    // Three statement blocks and "FIM". Served through a fault route, the body arrives cut short
    // or with a bad chunk.
    const std::string script = "insert into pr010 (empresa) values ('a')\r\n\r\n"
                               "insert into pr010 (empresa) values ('b')\r\n\r\n"
                               "insert into pr010 (empresa) values ('c')\r\n\r\nFIM\r\n";
    for (const char* route :
         {"_fault/truncated/vBASE202007.ini", "_fault/badchunk/vBASE202007.ini"}) {
        SCOPED_TRACE(route);
        vuz::test::TestDatabase db;
        vuz::test::write_config(app_folder.path(), vuz::test::test_db_server(), db.path());
        erp = vuz::db::make_erp_database();
        // A full reset, unlike the loop above, so messages and statements hold only this case's
        // run.
        events = {};
        // The temporary stream closes at the end of this statement, so the rewrite line is on disk
        // before the site is asked for the script.
        std::ofstream(rewrites) << "vBASE202007.ini " << route << "\n";
        run(script);
        finish();
        EXPECT_EQ(events.messages, std::vector<std::string>{kError});
        EXPECT_FALSE(completed);
        // Not even the first insert ran: the whole script must arrive intact before any statement
        // is tried.
        EXPECT_TRUE(db.query("SELECT EMPRESA FROM PR010").empty());
        EXPECT_TRUE(events.statements.empty());
    }
}

TEST_F(Script, AFailedVersionFileStopsOnlyAStepThatNamesAScript) {
    // With the version file failing, a tag that names no script ("VERSAO7" or empty) still
    // completes. Only "BASE/2020/07", which names a script, ends incomplete.
    const struct {
        const char* tag;
        bool completed; // the program may be swapped
    } cases[] = {{"VERSAO7", true}, {"", true}, {"BASE/2020/07", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        events = {};
        erp = vuz::db::make_erp_database();
        ctx.BaseTag = c.tag;
        // The version file now answers 404 for every case in this loop.
        std::ofstream(rewrites) << "vVURuderevorod.ini _fault/status/404\n";
        run("insert into pr010 (empresa) values ('a')\r\n\r\nFIM");
        // The failure is shown all the same.
        EXPECT_EQ(events.messages, std::vector<std::string>{kError});
        EXPECT_EQ(completed, c.completed);
        EXPECT_TRUE(events.statements.empty());
    }
    // One finish after all cases. No statement ran in any of them, so PR010 holds no tag.
    finish();
    EXPECT_TRUE(database.tags().empty());
}

TEST_F(Script, ARunAfterALostConnectionGoesOnAfterTheLastCommittedBlock) {
    // Three blocks: the CREATE and insert 1 commit, and then the connection is cut before insert
    // 2.
    const std::string first = "create table t (a integer)\r\n\r\n"
                              "insert into t values (1)\r\n\r\n"
                              "insert into t values (2)\r\n\r\nFIM\r\n";
    const struct {
        const char* what;
        std::string retried; // the script the site offers to the second run
        std::vector<Row> rows;
        size_t statements; // that the second run tries
    } cases[] = {
        {"the same script: after block 2", first, {{"1"}, {"2"}}, 1},
        // Republished: no record can say how far this one got; it runs whole.
        {"another script: from the start", first + "\r\n", {{"1"}, {"1"}, {"2"}}, 3},
    };
    // The progress record is kept under TEMP as "vBASE202007.ini.progress", so the folder must
    // exist before the first run.
    std::filesystem::create_directories(app_folder.path() / "TEMP");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vuz::test::TestDatabase db;
        auto argv = vuz::test::python_script("fixtures/tcp_cut_proxy.py");
        const std::string server = vuz::test::test_db_server(); // "127.0.0.1/PORT"
        argv.push_back(server.substr(server.find('/') + 1));
        vuz::test::FixtureProcess proxy(argv);
        // The first run connects through the proxy, so stopping the proxy cuts the connection in
        // the middle of the run.
        vuz::test::write_config(app_folder.path(), "127.0.0.1/" + std::to_string(proxy.port()),
                                db.path());
        // The server is lost once the second block has been committed.
        erp = vuz::db::make_erp_database();
        events = {};
        events.on_pause = [&] {
            // The second pause follows the second committed block, so insert 2 is then tried on a
            // dead connection.
            if (events.pauses.size() == 2)
                proxy.stop();
        };
        run(first);
        finish();
        EXPECT_EQ(events.messages, std::vector<std::string>{kError});
        EXPECT_FALSE(completed);

        // The second run connects to the server directly, on the same database file.
        vuz::test::write_config(app_folder.path(), server, db.path());
        erp = vuz::db::make_erp_database();
        events = {};
        run(c.retried);
        finish();
        EXPECT_TRUE(events.messages.empty());
        EXPECT_EQ(events.statements.size(), c.statements);
        EXPECT_EQ(db.query("SELECT A FROM T ORDER BY A"), c.rows);
        EXPECT_EQ(db.tags(), (Tags{"BASE/2020/07"}));
        // A script that ran to its end leaves nothing to go on from.
        EXPECT_FALSE(
            std::filesystem::exists(app_folder.path() / "TEMP" / "vBASE202007.ini.progress"));
    }
}

// The fingerprint records of the first format carried: FNV-1a of the script's text, which
// anyone can compute.
std::string first_format_fingerprint(const std::string& text) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    // 16 lower-case hex digits, zero-padded, plus the terminating NUL.
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

TEST_F(Script, AProgressRecordThatCannotBeTrustedPassesOverNothing) {
    const std::string script = "create table t (a integer)\r\n\r\n"
                               "insert into t values (1)\r\n\r\n"
                               "insert into t values (2)\r\n\r\nFIM\r\n";
    const std::filesystem::path temp = app_folder.path() / "TEMP";
    std::filesystem::create_directories(temp);
    const std::string progress_path = (temp / "vBASE202007.ini.progress").string();
    const auto log_file = app_folder.path() / "log.txt";
    // A record this program writes for `blocks`, with the key of `password`.
    const auto written = [&](const std::string& identity, int64_t blocks,
                             const std::string& password) {
        // A genuine record for this script, authenticated with a key derived from `password`. It
        // is returned as the bytes on disk, so cases can alter them.
        vuz::db::write_script_progress(
            progress_path, {identity, "BASE/2020/07", vuz::db::script_fingerprint(script), blocks},
            vuz::db::script_progress_key(password));
        return vuz::test::read_file(progress_path);
    };
    const struct {
        const char* what;
        std::function<std::string(const std::string& identity)> record;
        const char* refusal;
    } cases[] = {
        {"the first format, as anyone could write it",
         [&](const std::string& identity) {
             // The first-format record is plain text with no MAC line, so its fingerprint alone
             // proves nothing.
             return "VUZure database script progress v1\n" + identity + "\nBASE/2020/07\n" +
                    first_format_fingerprint(script) + "\n3\n";
         },
         "formato antigo, sem autenticação"},
        {"its MAC made with another password",
         [&](const std::string& identity) { return written(identity, 3, "outraSenha"); },
         "a autenticação não confere"},
        {"its MAC left out",
         [&](const std::string& identity) {
             std::string text = written(identity, 3, settings.DbPassword);
             // Searching from size-2 skips the final '\n' and finds the one before the last line.
             // The MAC is removed: "...\n3\nMAC\n" becomes "...\n3\n".
             text.resize(text.rfind('\n', text.size() - 2) + 1);
             return text;
         },
         "registro incompleto"},
        {"its count raised after the MAC",
         [&](const std::string& identity) {
             std::string text = written(identity, 1, settings.DbPassword);
             // The count "1" is changed to "3" after the MAC was computed, so the MAC no longer
             // matches the fields.
             text.replace(text.find("\n1\n"), 3, "\n3\n");
             return text;
         },
         "a autenticação não confere"},
        {"authentic, but counting more blocks than the script has",
         [&](const std::string& identity) { return written(identity, 4, settings.DbPassword); },
         "indica 4 blocos gravados, mas o script tem 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vuz::test::TestDatabase db;
        vuz::test::write_config(app_folder.path(), vuz::test::test_db_server(), db.path());
        const std::string planted =
            c.record(vuz::db::database_identity(vuz::test::test_db_server() + ":" + db.path()));
        // Binary mode with truncation, so the planted bytes replace the whole file exactly.
        std::ofstream(progress_path, std::ios::binary | std::ios::trunc) << planted;
        // The log is removed and reopened for each case, so the searches below see only this run.
        std::filesystem::remove(log_file);
        vuz::log::open(log_file.string(), {});
        erp = vuz::db::make_erp_database();
        events = {};
        run(script);
        finish();
        vuz::log::close();
        // Every statement ran, and the tag was written at "FIM".
        EXPECT_EQ(events.statements.size(), 3u);
        EXPECT_EQ(db.query("SELECT A FROM T ORDER BY A"), (std::vector<Row>{{"1"}, {"2"}}));
        EXPECT_EQ(db.tags(), (Tags{"BASE/2020/07"}));
        const std::string log = vuz::test::read_file(log_file);
        EXPECT_NE(log.find("Script do banco: registro de progresso " + progress_path +
                           " ignorado: " + c.refusal),
                  std::string::npos)
            << log;
        // "retomado" would mean the run resumed from a record; none of these cases may resume.
        EXPECT_EQ(log.find("retomado"), std::string::npos) << log;
    }
}

TEST_F(Script, AMissingScriptShowsTheMessageOnce) {
    // The step looks for the script of "BASE/0042", but only the one for 0043 is published, so the
    // script is missing.
    ctx.BaseTag = "BASE/0042";
    run("FIM", "vBASE0043.ini");
    finish();
    EXPECT_EQ(events.messages, std::vector<std::string>{kError});
    EXPECT_TRUE(database.tags().empty());
    EXPECT_TRUE(events.pauses.empty());
}

// The publisher's signature of `bytes` published as `name`, made with the openssl command.
std::string openssl_signature(const std::string& name, const std::string& bytes) {
    vuz::test::TempDir scratch;
    const auto input = scratch.write("signed", name + "\n" + bytes);
    const auto output = scratch.path() / "sig";
    // Each path is wrapped in single quotes for the shell.
    const std::string cmd = "openssl dgst -sha256 -sign '" +
                            vuz::test::signing_fixture("key-a.pem").string() + "' -out '" +
                            output.string() + "' '" + input.string() + "'";
    // A failing openssl fails the test here, but the function still reads and returns whatever is
    // at the output path.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return vuz::test::read_file(output);
}

// With ReleaseKeys set, the script must carry a signature of its own name and bytes. The updater's
// version file is verified against its own signature too.
TEST_F(Script, WithReleaseKeysOnlyAScriptSignedUnderItsNameRuns) {
    const std::string script = "insert into pr010 (empresa) values ('assinado')\r\n\r\nFIM\r\n";
    std::string tampered = script;
    tampered[38] = 'x'; // 'assinado' becomes 'axsinado'
    const struct {
        const char* what;
        std::string published;
        std::optional<std::string> signature;
        bool runs;
        // The updater's version file as published; its signature is of 1.0.0.5.
        std::string updater_version = "1.0.0.5\r\n";
    } cases[] = {
        {"signed", script, openssl_signature("vBASE202007.ini", script), true},
        {"one byte changed", tampered, openssl_signature("vBASE202007.ini", script), false},
        {"signed as another tag's script", script, openssl_signature("vBASE202006.ini", script),
         false},
        {"no signature", script, std::nullopt, false},
        // The updater's version file, fetched again by this step, is verified as well.
        {"the updater's version file changed", script, openssl_signature("vBASE202007.ini", script),
         false, "1.0.0.6\r\n"},
    };
    settings.ReleaseKeys = vuz::test::signing_fixture_text("key-a.b64");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from one row holding "BASE/2019", the tag a refused script must leave
        // in place.
        database.exec({"DELETE FROM PR010", "INSERT INTO PR010 (REGISTRO) VALUES ('BASE/2019')"});
        // The previous case's signature is removed, so the "no signature" case really has none.
        std::filesystem::remove(site.path() / "vBASE202007.ini.sig");
        if (c.signature)
            site.write("vBASE202007.ini.sig", *c.signature);
        site.write("vVURuderevorod.ini.sig",
                   openssl_signature("vVURuderevorod.ini", "1.0.0.5\r\n"));
        site.write("vVURuderevorod.ini", c.updater_version);
        events = vuz::test::RecordingDatabaseEvents();
        erp = vuz::db::make_erp_database();
        run(c.published);
        finish();
        // Refused, the script counts as missing: the message, nothing run, the tag kept.
        EXPECT_EQ(events.messages,
                  c.runs ? std::vector<std::string>{} : std::vector<std::string>{kError});
        // When the script runs, its insert adds an "ASSINADO" row with no tag, and the old row
        // takes the announced tag. When it is refused, PR010 is unchanged.
        EXPECT_EQ(
            database.query("SELECT EMPRESA, REGISTRO FROM PR010 ORDER BY EMPRESA"),
            c.runs ? (std::vector<Row>{{std::nullopt, "BASE/2020/07"}, {"ASSINADO", std::nullopt}})
                   : (std::vector<Row>{{std::nullopt, "BASE/2019"}}));
    }
}

TEST_F(Script, WithReleaseKeysASignedScriptIsReadAsLatin1WhateverCharsetTheServerNames) {
    // ISO-8859-1 bytes, as the publisher writes them; the server calls them UTF-8.
    const std::string script = "update pr010 set cidade = 'a\xe7\xe3o'\r\n\r\nFIM\r\n";
    site.write("vBASE202007.ini.sig", openssl_signature("vBASE202007.ini", script));
    site.write("vVURuderevorod.ini.sig", openssl_signature("vVURuderevorod.ini", "1.0.0.5\r\n"));
    // Both files are served through a route that labels them UTF-8.
    std::ofstream(rewrites) << "vBASE202007.ini /_fault/charset/utf-8/vBASE202007.ini\n"
                            << "vVURuderevorod.ini /_fault/charset/utf-8/vVURuderevorod.ini\n";
    const struct {
        const char* what;
        std::string keys;
        std::string cidade; // in UTF-8
    } cases[] = {
        {"verified: the header is not signed and does not count",
         vuz::test::signing_fixture_text("key-a.b64"), "A\xc3\xa7\xc3\xa3O"},
        // Not verified, the file is read as before: by the charset the server names.
        {"without ReleaseKeys", "", "A??O"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings.ReleaseKeys = c.keys;
        // Each case starts from one untagged row, so the check reads exactly one row.
        database.exec({"DELETE FROM PR010", "INSERT INTO PR010 (EMPRESA) VALUES ('x')"});
        events = vuz::test::RecordingDatabaseEvents();
        erp = vuz::db::make_erp_database();
        run(script);
        finish();
        EXPECT_TRUE(events.messages.empty());
        const auto rows = database.query("SELECT CIDADE, REGISTRO FROM PR010");
        ASSERT_EQ(rows.size(), 1u);
        // The stored value is ISO-8859-1; it is converted so both cases compare in UTF-8.
        EXPECT_EQ(vuz::latin1_to_utf8(rows[0][0].value_or("")), c.cidade);
        EXPECT_EQ(rows[0][1], "BASE/2020/07");
    }
}

TEST_F(Script, FailingStatementsLeaveNothingAndTheRunGoesOn) {
    database.exec({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, A INTEGER)"});
    database.exec({"INSERT INTO T VALUES (1, 1)"});
    // The ":id" parameter is refused without running. Inserting id 1 again fails on the key, and
    // the garbage line fails. Only the two remaining statements commit, so id 1 goes from 1 to 2
    // and row 2 is added.
    run("update t set a = 9 where id = :id\r\n\r\n"
        "insert into t values (1, 5)\r\n\r\n"
        "update t set a = a + 1\r\n\r\n"
        "no such statement\r\n\r\n"
        "insert into t values (2, 2)\r\n\r\nFIM");
    finish();
    EXPECT_EQ(database.query("SELECT ID, A FROM T ORDER BY ID"),
              (std::vector<Row>{{"1", "2"}, {"2", "2"}}));
    // Five pauses for five blocks: a block pauses whatever its outcome.
    EXPECT_EQ(events.pauses.size(), 5u);
    using vuz::db::StatementOutcome;
    EXPECT_EQ(events.statements,
              (std::vector<StatementOutcome>{StatementOutcome::Refused, StatementOutcome::Failed,
                                             StatementOutcome::Committed, StatementOutcome::Failed,
                                             StatementOutcome::Committed}));
    EXPECT_TRUE(events.messages.empty());
    EXPECT_EQ(database.tags(), (Tags{"BASE/2020/07"}));
}

TEST_F(Script, ARowLockedByAnotherConnectionFailsTheStatementAtOnce) {
    database.exec({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, A INTEGER)"});
    database.exec({"INSERT INTO T VALUES (1, 1)"});
    {
        // Another transaction holds an uncommitted update on row 1 while the step runs. The block
        // scope ends that transaction only after run() returns.
        vuz::test::TestDatabase::PendingChange other(database, "UPDATE T SET A = 7 WHERE ID = 1");
        run("update t set a = 3 where id = 1\r\n\r\ninsert into t values (2, 2)\r\n\r\nFIM");
    }
    finish();
    // A stays 1: the step's update failed on the locked row, and the pending change was never
    // committed. The next insert still ran.
    EXPECT_EQ(database.query("SELECT ID, A FROM T ORDER BY ID"),
              (std::vector<Row>{{"1", "1"}, {"2", "2"}}));
    EXPECT_TRUE(events.messages.empty());
    EXPECT_EQ(database.tags(), (Tags{"BASE/2020/07"}));
}

TEST_F(Script, ACommitThatFailsEndsTheRunWithTheMessage) {
    database.exec({"CREATE TABLE T (A INTEGER)"});
    // Two equal values in T make the unique index impossible. The index is refused at its commit,
    // not before.
    database.exec({"INSERT INTO T VALUES (1)", "INSERT INTO T VALUES (1)",
                   "INSERT INTO PR010 (REGISTRO) VALUES ('OLD')"});
    // Insert 2 commits, and the index fails at commit. The run ends there, so insert 3 never runs
    // and the tag stays "OLD".
    run("insert into t values (2)\r\n\r\ncreate unique index ix on t (a)\r\n\r\n"
        "insert into t values (3)\r\n\r\nFIM");
    finish();
    EXPECT_EQ(events.messages, std::vector<std::string>{kError});
    EXPECT_EQ(database.query("SELECT A FROM T ORDER BY A"),
              (std::vector<Row>{{"1"}, {"1"}, {"2"}}));
    EXPECT_EQ(database.tags(), (Tags{"OLD"}));
}

TEST_F(Script, ATagTheTableCannotHoldEndsWithTheMessage) {
    database.exec({"INSERT INTO PR010 (REGISTRO) VALUES ('OLD')"});
    // "BASE/" plus 20 nines is 25 characters, more than PR010.REGISTRO's VARCHAR(20), so writing
    // the tag fails.
    ctx.BaseTag = "BASE/" + std::string(20, '9');
    run("FIM", ("vBASE" + std::string(20, '9') + ".ini").c_str());
    finish();
    EXPECT_EQ(events.messages, std::vector<std::string>{kError});
    EXPECT_EQ(database.tags(), (Tags{"OLD"}));
}

// A plain test with no fixture, so PR010 can be dropped before any connection opens. Reading the
// tag then throws vuz::Error.
TEST(ScriptTag, ReadingWithoutTablePr010Raises) {
    vuz::test::TestDatabase database;
    database.exec({"DROP TABLE PR010"});
    vuz::test::TempDir folder;
    vuz::test::write_config(folder.path(), vuz::test::test_db_server(), database.path());
    vuz::RunContext ctx;
    ctx.AppFolder = folder.path().string() + "/";
    vuz::Settings settings;
    settings.DbPassword = vuz::test::test_db_password();
    vuz::test::RecordingDatabaseEvents events;
    auto erp = vuz::db::make_erp_database();
    vuz::db::open_erp_database(*erp, ctx, settings, events);
    EXPECT_THROW(vuz::db::read_database_tag(*erp), vuz::Error);
}

} // namespace
