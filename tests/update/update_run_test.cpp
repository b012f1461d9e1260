// "Atualizar" against real FTP servers: the window's texts, the files in TEMP, the swap.
#include "core/error.hpp"
#include "update/update_run_fixture.hpp"

namespace vuz::update {
namespace {

const std::vector<std::string> kSuccessTexts = {
    "Conectando..", "Conectado ao Servidor FTP! Aguarde..",
    "Lendo...",     "Transferindo..",
    "Lendo...",     "Transferindo..",
    "Lendo...",     "Desconectando..",
    "Desconectado!"};

TEST_F(UpdateRun, DownloadsSwapsAndClosesAgainstEachServer) {
    for (Peer kind : {Peer::Pyftpdlib, Peer::Vsftpd, Peer::FaultServer}) {
        if (kind == Peer::Vsftpd && !test::can_run_vsftpd())
            continue;
        SCOPED_TRACE(static_cast<int>(kind));
        fs::remove_all(app / "TEMP");
        status_texts.clear();
        pauses.clear();
        closes = 0;
        const std::string package = package_bytes(5'000'000);
        std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << package;
        std::ofstream(app / "Fiscal.exe", std::ios::binary) << "old program";
        for (const auto& e : fs::directory_iterator(app))
            if (e.path().filename().string().starts_with("Fiscal2"))
                fs::remove(e.path());
        start(kind);

        run();

        EXPECT_EQ(status_texts, kSuccessTexts);
        EXPECT_EQ(window.Gauge1.progress(), 100);
        EXPECT_EQ(window.lblstatus.text(), "Download!!");
        EXPECT_EQ(window.lblcontador.text(), "Transferidos: 4.882 Kb");
        EXPECT_FALSE(window.BitBtn1.enabled());
        EXPECT_FALSE(window.Memo1.visible());
        EXPECT_EQ(window.Label2.text(), "Por favor Aguarde o processo terminar...");
        EXPECT_EQ(pauses, std::vector<int>{3000});
        EXPECT_EQ(closes, 1);
        EXPECT_FALSE(ftpupdate.Connected());
        EXPECT_TRUE(application.messages.empty());
        // The database step is only for VOG.exe: no connection was attempted.
        EXPECT_TRUE(application.attentions.empty());

        // The swap script started by the run puts the package in place.
        ASSERT_TRUE(wait_until([&] { return !fs::exists(work / kShellScriptName); }));
        EXPECT_EQ(test::read_file(app / "Fiscal.exe"), package);
        EXPECT_FALSE(fs::exists(app / "TEMP" / "VOG.tmp"));
        peer.reset();
    }
}

TEST_F(UpdateRun, MissingPackageAbortsAndLeavesTheConnectionForFechar) {
    start(Peer::Pyftpdlib);
    try {
        run();
        ADD_FAILURE() << "no failure";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos) << e.what();
    }
    EXPECT_EQ(window.StatusBar1.text(), "Abortado!");
    EXPECT_EQ(window.Gauge1.progress(), 0);
    ASSERT_TRUE(fs::exists(app / "TEMP" / "VOG.tmp"));
    EXPECT_EQ(fs::file_size(app / "TEMP" / "VOG.tmp"), 0u);
    expect_stopped_window();
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(ftpupdate.Connected());

    bfecharClick(); // "Fechar"
    EXPECT_FALSE(ftpupdate.Connected());
    EXPECT_EQ(window.StatusBar1.text(), "Desconectado!");
    EXPECT_EQ(window.Gauge1.progress(), 100);
    EXPECT_TRUE(application.Terminated());
}

TEST_F(UpdateRun, FecharDuringTheDownloadStopsTheRunAndEndsTheProgram) {
    std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << package_bytes(20'000);
    start(Peer::FaultServer, {"--fault", "slow-data", "--delay-ms", "300"});
    // "Fechar" clicked while the package transfer waits for data (the pump runs after
    // each quarter second without data).
    pump_hook = [this] {
        if (closes == 0 && window.StatusBar1.text() == "Transferindo.." &&
            window.lblstatus.text() == "Download!!")
            bfecharClick();
    };
    EXPECT_THROW(run(), Error);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(application.Terminated());
    EXPECT_FALSE(ftpupdate.Connected());
    expect_stopped_window();
}

TEST_F(UpdateRun, OpenConnectionSkipsTheDownload) {
    start(Peer::Pyftpdlib);
    ftpupdate.Connect({settings.FtpHost, settings.FtpPort},
                      {settings.FtpUser, settings.FtpPassword});
    std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << "never fetched";
    fs::create_directories(app / "TEMP");
    std::ofstream(app / "TEMP" / "VOG.tmp", std::ios::binary) << "fetched earlier";
    status_texts.clear();

    run();

    EXPECT_EQ(application.messages, std::vector<std::string>{"Conectado no FTP"});
    EXPECT_EQ(status_texts, (std::vector<std::string>{"Desconectando..", "Desconectado!"}));
    EXPECT_EQ(closes, 1);
    ASSERT_TRUE(wait_until([&] { return !fs::exists(work / kShellScriptName); }));
    EXPECT_EQ(test::read_file(app / "Fiscal.exe"), "fetched earlier");
}

TEST_F(UpdateRun, ServerWithoutSizeShowsTheBytesWritten) {
    std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << package_bytes(5'000'000);
    start(Peer::FaultServer, {"--fault", "size-nonumber"});
    run();
    EXPECT_EQ(window.BytesToTransfer, 0xFFFFFFFFu);
    EXPECT_EQ(window.lblcontador.text(), "Transferidos: 4.882 Kb");
    EXPECT_EQ(window.StatusBar1.text(), "Desconectado!");
    EXPECT_TRUE(wait_until([&] { return !fs::exists(work / kShellScriptName); }));
}

TEST_F(UpdateRun, MainProgramInAnyCaseGoesThroughTheDatabase) {
    // No ConfigPersonal.ini: the connection fails, the program's end is requested and
    // nothing is swapped.
    for (const char* target : {"VOG.exe", "vog.exe", "VOG.EXE"}) {
        SCOPED_TRACE(target);
        std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << package_bytes(1000);
        start(Peer::Pyftpdlib);
        ctx.TargetExe = target;
        application.attentions.clear();
        EXPECT_ANY_THROW(run());
        EXPECT_EQ(application.attentions.size(), 1u);
        EXPECT_TRUE(application.Terminated());
        EXPECT_EQ(window.StatusBar1.text(), "Desconectado!"); // the download came first
        expect_stopped_window();
        peer.reset();
    }
}

TEST_F(UpdateRun, RefusedPackageNameStopsBeforeConnecting) {
    start(Peer::Pyftpdlib);
    ctx.PackageName = "../VOG.tmp";
    EXPECT_THROW(run(), Error);
    EXPECT_TRUE(status_texts.empty());
    EXPECT_FALSE(ftpupdate.Connected());
    EXPECT_TRUE(fs::is_empty(app / "TEMP"));
    expect_stopped_window();
}

} // namespace
} // namespace vuz::update

namespace vuz::update {
namespace {

TEST_F(UpdateRun, TempThatCannotBeMadeFailsAsTheDownloadsFile) {
    std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << package_bytes(1000);
    std::ofstream(app / "TEMP") << "a file where the folder belongs";
    start(Peer::Pyftpdlib);
    try {
        run();
        ADD_FAILURE() << "no failure";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot create file"), std::string::npos) << e.what();
    }
    expect_stopped_window();
    EXPECT_TRUE(ftpupdate.Connected());
}

} // namespace
} // namespace vuz::update
