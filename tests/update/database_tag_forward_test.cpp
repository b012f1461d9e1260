// "Atualizar" for the ERP's main program when the site announces a database tag the database
// is already past: the database moves forward only, and the program is swapped all the same.
#include "database/erp_connection.hpp"
#include "database/test_database.hpp"
#include "log/update_log.hpp"
#include "update/update_run_fixture.hpp"

#include <sstream>

namespace vuz::update {
namespace {

// Each case stores a tag in PR010.REGISTRO and announces BASE/0002. The script is fetched and run
// only when the stored tag is older, yet VOG.exe is replaced by the package in all three cases.
TEST_F(UpdateRun, NumberedTagsMoveForwardOnlyAndTheSwapHappensEitherWay) {
    test::TempDir site;
    // The site serves the file vVURuderevorod.ini and the script for BASE/0002, whose first
    // statement sets FONE.
    site.write("vVURuderevorod.ini", "1005");
    site.write("vBASE0002.ini", "update pr010 set fone = '5511999990000'\r\n\r\nFIM\r\n");
    const fs::path requests = dir.path() / "requests.log";
    test::FixtureProcess http = test::start_http_site(site.path(), {"--log", requests.string()});
    settings.UpdateSite = "http://127.0.0.1:" + std::to_string(http.port()) + "/";
    settings.DbPassword = test::test_db_password();
    std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << package_bytes(1000);
    start(Peer::Pyftpdlib);
    const fs::path log_file = dir.path() / "log.txt";

    const struct {
        const char* stored;
        bool script_fetched;
        const char* fone_after; // the script sets FONE
        const char* tag_after;
        const char* log_line;
    } cases[] = {
        {"BASE/0003", false, nullptr, "BASE/0003",
         "Banco: tag lida \"BASE/0003\", esperada \"BASE/0002\"; a tag do banco é mais nova que a "
         "anunciada: o script não é executado e a tag fica como está"},
        {"BASE/0002", false, nullptr, "BASE/0002",
         "Banco: tag lida \"BASE/0002\", esperada \"BASE/0002\"; nada a fazer"},
        {"BASE/0001", true, "5511999990000", "BASE/0002",
         "Banco: tag lida \"BASE/0001\", esperada \"BASE/0002\"; o script do banco será executado"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // A new database for each case, so a FONE set by one case's script cannot show up in a
        // later case.
        test::TestDatabase db;
        db.exec({std::string("INSERT INTO PR010 (EMPRESA, REGISTRO) VALUES ('E', '") + c.stored +
                 "')"});
        test::write_config(app, test::test_db_server(), db.path());
        std::ofstream(app / "VOG.exe", std::ios::binary) << "old program";
        ctx.TargetExe = "VOG.exe";
        ctx.BaseTag = "BASE/0002";
        // Both files are removed so that each case's checks read only what its own run wrote.
        fs::remove(requests);
        fs::remove(log_file);
        fresh_events();
        log::open(log_file.string(), {});

        run();

        log::close();
        for (const auto& m : events.messages)
            ADD_FAILURE() << m;
        session.database().Close(); // the run's connection ends with the program
        // Only the BASE/0001 case expects FONE set and the tag moved to BASE/0002; BASE/0003 and
        // BASE/0002 keep their row unchanged, with FONE null.
        EXPECT_EQ(db.query("SELECT FONE, REGISTRO FROM PR010"),
                  (std::vector<test::Row>{
                      {c.fone_after ? std::optional<std::string>(c.fone_after) : std::nullopt,
                       c.tag_after}}));
        // When the run asked the site for nothing, the file may not exist; the empty string then
        // counts as "script not fetched".
        const std::string asked = fs::exists(requests) ? test::read_file(requests) : "";
        EXPECT_EQ(asked.find("/vBASE0002.ini") != std::string::npos, c.script_fetched) << asked;
        const std::string log = test::read_file(log_file);
        EXPECT_NE(log.find(c.log_line), std::string::npos) << log;
        // The swap happens either way.
        EXPECT_EQ(events.closes, 1);
        // Waits until the swap script is gone from the work directory before reading VOG.exe.
        ASSERT_TRUE(wait_until([&] { return !fs::exists(work / kShellScriptName); }));
        EXPECT_EQ(test::read_file(app / "VOG.exe"), package_bytes(1000));
        // Files starting with VOG2 are removed, so the next case starts from the same folder
        // contents.
        for (const auto& e : fs::directory_iterator(app))
            if (e.path().filename().string().starts_with("VOG2"))
                fs::remove(e.path());
    }
}

} // namespace
} // namespace vuz::update
