// "Atualizar" for the ERP's main program against Firebird: the database tag is compared with
// the version file's tag as exact text before the swap.
#include "database/test_database.hpp"
#include "update/update_run_fixture.hpp"

namespace vuz::update {
namespace {

TEST_F(UpdateRun, DatabaseScriptRunsOnlyWhenTheTagDiffersExactly) {
    struct Case {
        const char* stored;
        const char* fone_after; // the script sets FONE
        const char* tag_after;
    } cases[] = {
        {"BASE/0002", nullptr, "BASE/0002"},
        {"base/0002", "5511999990000", "BASE/0002"},
        {"BASE/0001", "5511999990000", "BASE/0002"},
    };
    test::TempDir site;
    site.write("vVURuderevorod.ini", "1005");
    site.write("vBASE0002.ini", "update pr010 set fone = '5511999990000'\r\n\r\nFIM\r\n");
    test::FixtureProcess http = test::start_http_site(site.path());
    settings.UpdateSite = "http://127.0.0.1:" + std::to_string(http.port()) + "/";
    settings.DbUser = "SYSDBA";
    settings.DbPassword = test::test_db_password();
    std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << package_bytes(1000);
    start(Peer::Pyftpdlib);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        test::TestDatabase db;
        db.exec({std::string("INSERT INTO PR010 (EMPRESA, REGISTRO) VALUES ('E', '") + c.stored +
                 "')"});
        test::write_config(app, vuz::test::test_db_server(), db.path());
        std::ofstream(app / "VOG.exe", std::ios::binary) << "old program";
        ctx.TargetExe = "VOG.exe";
        ctx.BaseTag = "BASE/0002";
        fresh_events();

        run();

        EXPECT_EQ(events.closes, 1);
        EXPECT_TRUE(events.unreachable.empty());
        for (const auto& m : events.messages)
            ADD_FAILURE() << m;
        session.database().Close(); // the run's connection ends with the program
        auto rows = db.query("SELECT FONE, REGISTRO FROM PR010");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], c.fone_after ? std::optional<std::string>(c.fone_after)
                                           : std::optional<std::string>());
        EXPECT_EQ(rows[0][1], std::optional<std::string>(c.tag_after));
        ASSERT_TRUE(wait_until([&] { return !fs::exists(work / kShellScriptName); }));
        EXPECT_EQ(test::read_file(app / "VOG.exe"), package_bytes(1000));
        for (const auto& e : fs::directory_iterator(app))
            if (e.path().filename().string().starts_with("VOG2"))
                fs::remove(e.path());
    }
}

} // namespace
} // namespace vuz::update
