// The Windows program on a machine without the Firebird client: the connection fails, the
// notice for the "Atenção" box is reported (the program is to end) and the error is raised.
#include "database/erp_connection.hpp"
#include "recording_database_events.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

namespace {

TEST(MissingClient, Gds32MissingTakesTheAttentionBoxPath) {
    vuz::test::TempDir folder;
    folder.write("ConfigPersonal.ini",
                 "[SISCONF]\r\nServidor=127.0.0.1\r\nDataBase=C:\\ERP\\DADOS.FDB\r\n");
    vuz::RunContext ctx;
    ctx.AppFolder = folder.path().string() + "\\";
    vuz::Settings settings;
    settings.DbPassword = "not-used1";
    vuz::test::RecordingDatabaseEvents events;
    auto db = vuz::db::make_erp_database();
    try {
        vuz::db::open_erp_database(*db, ctx, settings, events);
        FAIL() << "the connection opened";
    } catch (const vuz::Error& e) {
        EXPECT_NE(std::string(e.what()).find("gds32.dll"), std::string::npos) << e.what();
    }
    EXPECT_EQ(events.unreachable,
              std::vector<std::string>{
                  "Não foi possivel se conectar com o banco de dados DataBase.\r"
                  "verifique se o arquivo de configuração ConfigPersonal.ini está configurado, \r"
                  "ou se o servidor Firebird está instalado. \r"
                  "Entre em contato com suporte para esclarecer qualquer dúvida."});
    EXPECT_EQ(db->DatabaseName, "127.0.0.1:C:\\ERP\\DADOS.FDB");
    EXPECT_FALSE(db->Connected());
}

} // namespace
