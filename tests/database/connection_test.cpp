// Opening the ERP's database against the test Firebird server: the connection from
// ConfigPersonal.ini, and the notice for the "Atenção" box (the program is to end) and the
// raised error when it cannot be opened.
#include "database/erp_connection.hpp"
#include "database/parameter_blocks.hpp"
#include "recording_database_events.hpp"
#include "support/temp_dir.hpp"
#include "test_database.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A connection string without a server opens the client's embedded engine inside this
// process; LeakSanitizer's end-of-process thread scan trips over that engine's threads now
// and then, so this binary runs without the leak check (AddressSanitizer's other checks stay).
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace {

using vuz::test::RecordingDatabaseEvents;
using vuz::test::TempDir;
using vuz::test::TestDatabase;

const char* const kBox = "Não foi possivel se conectar com o banco de dados DataBase.\r"
                         "verifique se o arquivo de configuração ConfigPersonal.ini está "
                         "configurado, \rou se o servidor Firebird está instalado. \r"
                         "Entre em contato com suporte para esclarecer qualquer dúvida.";

// A loopback port nobody listens on, chosen now.
int closed_port() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

struct Connection : ::testing::Test {
    TestDatabase database;
    TempDir app_folder;
    vuz::RunContext ctx;
    vuz::Settings settings;
    RecordingDatabaseEvents events;
    std::unique_ptr<vuz::db::ErpDatabase> erp = vuz::db::make_erp_database();

    Connection() {
        ctx.AppFolder = app_folder.path().string() + "/";
        settings.DbPassword = vuz::test::test_db_password();
    }
};

TEST_F(Connection, OpensTheDatabaseNamedInConfigPersonalIni) {
    vuz::test::write_config(app_folder.path(), vuz::test::test_db_server(), database.path());
    vuz::db::open_erp_database(*erp, ctx, settings, events);
    EXPECT_TRUE(erp->Connected());
    EXPECT_EQ(erp->DatabaseName, vuz::test::test_db_connection(database.path()));
    EXPECT_EQ(erp->Params,
              (std::vector<std::string>{"user_name=SYSDBA", "password=" + settings.DbPassword,
                                        "lc_ctype=ISO8859_1"}));
    EXPECT_TRUE(events.unreachable.empty()); // no box, and the program goes on
    EXPECT_TRUE(events.messages.empty());
    EXPECT_EQ(vuz::db::read_database_tag(*erp), "");
}

struct Failure {
    const char* name;
    std::string servidor; // empty with `no_file`
    std::string database;
    std::string password;
    bool no_file = false;
    const char* library = nullptr;
};

TEST_F(Connection, FailureShowsTheBoxRequestsTheEndAndRaises) {
    const std::string pw = vuz::test::test_db_password();
    const Failure failures[] = {
        {"no ConfigPersonal.ini", "", "", pw, true},
        {"wrong password", vuz::test::test_db_server(), database.path(), pw + "x"},
        {"server down", "127.0.0.1/" + std::to_string(closed_port()), database.path(), pw},
        {"no such database file", vuz::test::test_db_server(), database.path() + ".missing", pw},
        {"client library missing", vuz::test::test_db_server(), database.path(), pw, false,
         "libfbclient-missing.so.9"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        TempDir folder;
        if (!f.no_file)
            vuz::test::write_config(folder.path(), f.servidor, f.database);
        vuz::RunContext c;
        c.AppFolder = folder.path().string() + "/";
        vuz::Settings s;
        s.DbPassword = f.password;
        RecordingDatabaseEvents e;
        auto db = f.library ? vuz::db::make_erp_database(f.library) : vuz::db::make_erp_database();
        EXPECT_THROW(vuz::db::open_erp_database(*db, c, s, e), vuz::Error);
        // The notice for the box, reported once; the report also means the program ends.
        EXPECT_EQ(e.unreachable, std::vector<std::string>{kBox});
        EXPECT_FALSE(db->Connected());
        if (f.no_file) {
            EXPECT_EQ(db->DatabaseName, ":");
        }
    }
}

TEST_F(Connection, ValuesReachTheConnectionStringUnchanged) {
    vuz::test::write_config(app_folder.path(), "", "' " + database.path() + "'");
    EXPECT_THROW(vuz::db::open_erp_database(*erp, ctx, settings, events), vuz::Error);
    EXPECT_EQ(erp->DatabaseName, ": " + database.path());
    EXPECT_EQ(events.unreachable.size(), 1u);
}

// ERP folders often carry accents, and so does the DataBase path in ConfigPersonal.ini. The
// program runs in whatever locale it is started in, often plain "C". A client from before
// Firebird 2.5 (the fixture refuses the UTF-8 tag, and lacks fb_interpret and fb_shutdown)
// must work as well.
TEST(AccentedPath, OpensTheDatabaseInAFolderWithAccents) {
    for (const char* library : {"libfbclient.so.2", VUZURE_OLD_CLIENT}) {
        SCOPED_TRACE(library);
        TestDatabase database("Pasta ação");
        database.exec({"INSERT INTO PR010 (REGISTRO) VALUES ('A1')"});
        TempDir app_folder;
        vuz::test::write_config(app_folder.path(), vuz::test::test_db_server(), database.path());
        vuz::RunContext ctx;
        ctx.AppFolder = app_folder.path().string() + "/";
        vuz::Settings settings;
        settings.DbPassword = vuz::test::test_db_password();
        RecordingDatabaseEvents events;
        auto erp = vuz::db::make_erp_database(library);
        ASSERT_NO_THROW(vuz::db::open_erp_database(*erp, ctx, settings, events));
        EXPECT_TRUE(events.unreachable.empty());
        EXPECT_EQ(vuz::db::read_database_tag(*erp), "A1");
        erp->Close();
    }
}

TEST(OlderClient, ReportsTheServersErrorText) {
    TestDatabase database;
    const vuz::db::FirebirdClient client(VUZURE_OLD_CLIENT);
    const std::string dpb = vuz::db::database_parameter_block(
        {"user_name=SYSDBA", "password=" + vuz::test::test_db_password() + "x"},
        client.utf8_file_names);
    try {
        vuz::db::Attachment a(client, vuz::test::test_db_connection(database.path()), dpb);
        FAIL() << "a wrong password opened the database";
    } catch (const vuz::db::FirebirdError& e) {
        EXPECT_NE(std::string(e.what()).find("user name and password are not defined"),
                  std::string::npos)
            << e.what();
    }
}

} // namespace
