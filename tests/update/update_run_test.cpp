// "Atualizar" against real FTP servers: what the run reports, the files in TEMP, the swap.
#include "core/error.hpp"
#include "update/update_run_fixture.hpp"

namespace vuz::update {
namespace {

// The listing, then the package; the checksum file the server does not have is fetched
// quietly.
const std::vector<int> kSuccessStates = {
    net::hsConnecting, net::hsConnected, net::ftpReady,        net::ftpTransfer,   net::ftpReady,
    net::ftpTransfer,  net::ftpReady,    net::hsDisconnecting, net::hsDisconnected};

// The same 5000000-byte package is fetched from each of the three servers. vsftpd is skipped where
// it cannot run.
TEST_F(UpdateRun, DownloadsSwapsAndClosesAgainstEachServer) {
    for (Peer kind : {Peer::Pyftpdlib, Peer::Vsftpd, Peer::FaultServer}) {
        if (kind == Peer::Vsftpd && !test::can_run_vsftpd())
            continue;
        SCOPED_TRACE(static_cast<int>(kind));
        // TEMP and any Fiscal2-prefixed files left by the previous server's run are removed, so
        // each server starts from the same folder.
        fs::remove_all(app / "TEMP");
        fresh_events();
        const std::string package = package_bytes(5'000'000);
        std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << package;
        std::ofstream(app / "Fiscal.exe", std::ios::binary) << "old program";
        for (const auto& e : fs::directory_iterator(app))
            if (e.path().filename().string().starts_with("Fiscal2"))
                fs::remove(e.path());
        start(kind);

        run();

        EXPECT_EQ(events.states, kSuccessStates);
        EXPECT_EQ(events.runs_started, 1);
        EXPECT_FALSE(events.listing_lines.empty());
        // The figures count with the size the server announced, the whole package arrived
        // and the last transfer was a download.
        EXPECT_EQ(events.sizes, (std::vector<uint32_t>{0, 5'000'000}));
        ASSERT_FALSE(events.progress.empty());
        // Progress never goes past the size the server announced.
        EXPECT_LE(events.progress.back(), 5'000'000);
        ASSERT_FALSE(events.ended.empty());
        EXPECT_EQ(events.ended.back(), net::WorkMode::Read);
        EXPECT_FALSE(events.written);
        // Exactly one pause, of 3000, is reported.
        EXPECT_EQ(events.pauses, std::vector<int>{3000});
        EXPECT_EQ(events.closes, 1);
        // The run itself disconnects from FTP after the download.
        EXPECT_FALSE(session.ftp().Connected());
        EXPECT_TRUE(events.messages.empty());
        // The database step is only for VOG.exe: no connection was attempted.
        EXPECT_TRUE(events.unreachable.empty());

        // The swap script started by the run puts the package in place.
        ASSERT_TRUE(wait_until([&] { return !fs::exists(work / kShellScriptName); }));
        EXPECT_EQ(test::read_file(app / "Fiscal.exe"), package);
        // After the swap the package no longer sits in TEMP.
        EXPECT_FALSE(fs::exists(app / "TEMP" / "VOG.tmp"));
        // Stops this server before the next loop starts another.
        peer.reset();
    }
}

// With no VOG.tmp on the server, the transfer fails with the server's "No such file" text and ends
// in ftpAborted.
TEST_F(UpdateRun, MissingPackageAbortsAndLeavesTheConnectionForFechar) {
    start(Peer::Pyftpdlib);
    try {
        run();
        ADD_FAILURE() << "no failure";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos) << e.what();
    }
    EXPECT_EQ(events.last_state(), net::ftpAborted);
    EXPECT_TRUE(events.progress.empty());
    // The TEMP file exists before any data arrives, so the failed download leaves it at zero
    // bytes.
    ASSERT_TRUE(fs::exists(app / "TEMP" / "VOG.tmp"));
    EXPECT_EQ(fs::file_size(app / "TEMP" / "VOG.tmp"), 0u);
    expect_stopped_run();
    // The failed run leaves the FTP connection open; only Fechar ends it.
    EXPECT_TRUE(session.ftp().Connected());

    fechar();
    EXPECT_FALSE(session.ftp().Connected());
    // Fechar's disconnect reports hsDisconnected as the last state.
    EXPECT_EQ(events.last_state(), net::hsDisconnected);
}

TEST_F(UpdateRun, FecharDuringTheDownloadStopsTheRunAndEndsTheProgram) {
    std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << package_bytes(20'000);
    // The fault server delays data by 300 ms, so the transfer keeps waiting and the pump callback
    // fires during it.
    start(Peer::FaultServer, {"--fault", "slow-data", "--delay-ms", "300"});
    // "Fechar" clicked while the package transfer waits for data (the pump runs after
    // each quarter second without data).
    events.on_pump = [this] {
        // A non-empty ended list means a transfer has already finished, so in ftpTransfer the
        // package transfer is under way. fechar_presses keeps later pumps from pressing again.
        if (fechar_presses == 0 && events.last_state() == net::ftpTransfer && !events.ended.empty())
            fechar();
    };
    // Fechar during the download makes the run throw, and nothing is swapped.
    EXPECT_THROW(run(), Error);
    EXPECT_EQ(fechar_presses, 1);
    EXPECT_FALSE(session.ftp().Connected());
    expect_stopped_run();
}

TEST_F(UpdateRun, OpenConnectionSkipsTheDownload) {
    start(Peer::Pyftpdlib);
    // The session is connected before the run, so the run finds the connection already open.
    session.ftp().Connect({settings.FtpHost, settings.FtpPort},
                          {settings.FtpUser, settings.FtpPassword});
    // The server's copy must never reach the target; only the package already in TEMP is swapped
    // in.
    std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << "never fetched";
    fs::create_directories(app / "TEMP");
    std::ofstream(app / "TEMP" / "VOG.tmp", std::ios::binary) << package_bytes(1000);
    // States from the manual connect are cleared, so only the run's own states are compared.
    events.states.clear();

    run();

    // The run only tells the user it is already connected, then disconnects.
    EXPECT_EQ(events.messages, std::vector<std::string>{"Conectado no FTP"});
    EXPECT_EQ(events.states, (std::vector<int>{net::hsDisconnecting, net::hsDisconnected}));
    EXPECT_EQ(events.closes, 1);
    ASSERT_TRUE(wait_until([&] { return !fs::exists(work / kShellScriptName); }));
    EXPECT_EQ(test::read_file(app / "Fiscal.exe"), package_bytes(1000));
}

TEST_F(UpdateRun, ServerWithoutSizeShowsTheBytesWritten) {
    std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << package_bytes(5'000'000);
    // The fault server answers SIZE without a number, so the size is reported as unknown and the
    // bytes written are reported instead.
    start(Peer::FaultServer, {"--fault", "size-nonumber"});
    run();
    EXPECT_EQ(events.sizes.back(), kUnknownPackageSize);
    // written holds the full 5000000 bytes once the transfer ends.
    EXPECT_EQ(events.written, 5'000'000u);
    EXPECT_EQ(events.last_state(), net::hsDisconnected);
    EXPECT_TRUE(wait_until([&] { return !fs::exists(work / kShellScriptName); }));
}

// The target name is matched without regard to case, so each spelling goes through the database
// step.
TEST_F(UpdateRun, MainProgramInAnyCaseGoesThroughTheDatabase) {
    // No ConfigPersonal.ini: the connection fails, the program's end is requested and
    // nothing is swapped.
    for (const char* target : {"VOG.exe", "vog.exe", "VOG.EXE"}) {
        SCOPED_TRACE(target);
        std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << package_bytes(1000);
        start(Peer::Pyftpdlib);
        ctx.TargetExe = target;
        fresh_events();
        // Nothing points the run at a database, so it throws after the download.
        EXPECT_ANY_THROW(run());
        // Exactly one unreachable report per run.
        EXPECT_EQ(events.unreachable.size(), 1u);            // the program is to end
        EXPECT_EQ(events.last_state(), net::hsDisconnected); // the download came first
        expect_stopped_run();
        // Stops this server so the next spelling's start brings up a new one.
        peer.reset();
    }
}

// Each name is refused before connecting: no state is reported and TEMP is never created.
TEST_F(UpdateRun, RefusedPackageNameStopsBeforeConnecting) {
    // A file of the installation the package's name would overwrite.
    std::ofstream(app / "ConfigPersonal.ini", std::ios::binary) << "[SISCONF]\r\n";
    const struct {
        const char* package;
        const char* message;
    } cases[] = {
        {"../VOG.tmp", "Nome de arquivo inválido para a atualização: \"../VOG.tmp\""},
        {"VOG.exe.", "\"VOG.exe.\" termina em ponto ou espaço"},
        {"nul.tmp", "\"nul.tmp\" é um nome reservado a um dispositivo do Windows"},
        {"ConfigPersonal.ini",
         "O pacote \"ConfigPersonal.ini\" tem o nome de um arquivo da instalação; nada foi "
         "alterado."},
    };
    // One server serves all cases, since none of them connects.
    start(Peer::Pyftpdlib);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.package);
        fresh_events();
        ctx.PackageName = c.package;
        try {
            run();
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_TRUE(events.states.empty());
        EXPECT_FALSE(session.ftp().Connected());
        EXPECT_FALSE(fs::exists(app / "TEMP")); // a refusal writes nothing
        expect_stopped_run();
    }
    // The installation's file keeps its exact bytes after the refusals.
    std::ifstream kept(app / "ConfigPersonal.ini", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "[SISCONF]\r\n");
}

} // namespace
} // namespace vuz::update

namespace vuz::update {
namespace {

// A plain file named TEMP blocks the folder, so creating the download file fails with "Cannot
// create file".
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
    expect_stopped_run();
    // This failure comes after connecting, so the connection is left open.
    EXPECT_TRUE(session.ftp().Connected());
}

TEST_F(UpdateRun, PackageFailingACheckIsRemovedAndNothingIsSwapped) {
    // The package is 100000 bytes, so the short-226 fault's half-transfer comes to 50000.
    const std::string good = package_bytes(100'000);
    // sha256sum of `good`, as the tool writes it, in upper case.
    std::string digest;
    {
        // The digest comes from sha256sum in a scratch folder. Its output line begins with the 64
        // hexadecimal characters that substr keeps.
        test::TempDir scratch;
        const auto p = scratch.write("p", good);
        const std::string cmd = "sha256sum '" + p.string() + "' > '" + p.string() + ".sum'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        digest = test::read_file(p.string() + ".sum").substr(0, 64);
    }
    struct Case {
        const char* fault;
        std::string package;
        std::optional<std::string> checksum_file;
        std::vector<std::string> server_options;
        int32_t published;
        const char* message; // empty: the package passes
    } cases[] = {
        {"a short transfer ended with 226",
         good,
         {},
         {"--fault", "short-226"},
         0,
         "chegou incompleto (50000 de 100000 bytes)"},
        {"no Windows program",
         "#!/bin/sh\n" + std::string(5000, '#'),
         {},
         {},
         0,
         "não é um programa do Windows"},
        {"no version number", good, {}, {}, 1006, "não traz um número de versão"},
        {"another checksum",
         good,
         std::string(64, '0') + "  VOG.tmp\n",
         {},
         0,
         "soma SHA-256 do pacote VOG.tmp não confere com a do arquivo VOG.tmp.sha256"},
        {"a malformed checksum file",
         good,
         std::string("not a digest\n"),
         {},
         0,
         "VOG.tmp.sha256 não traz uma soma SHA-256 válida"},
        {"a digest too long",
         good,
         digest + "0  VOG.tmp\n",
         {},
         0,
         "VOG.tmp.sha256 não traz uma soma SHA-256 válida"},
        // A digest that would pass, followed by megabytes: never more than 4 KiB in TEMP.
        {"a checksum file of megabytes",
         good,
         digest + "  VOG.tmp\n" + std::string(3 * 1024 * 1024, '#'),
         {},
         0,
         "VOG.tmp.sha256 passa de 4 KiB"},
        {"the right checksum in upper case",
         good,
         [&] {
             // The correct digest in upper case, with the asterisk before the name and a CRLF
             // ending, must still be accepted.
             std::string upper = digest;
             for (char& c : upper)
                 c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             return upper + " *VOG.tmp\r\n";
         }(),
         {},
         0,
         ""},
    };
    // Each case goes through expect_package_swapped_or_refused, which also checks that a refusal
    // leaves neither the package nor the checksum file in TEMP.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // Only the case publishing 1006 expects the missing-version refusal; the other cases
        // publish 0.
        ctx.PublishedVersion = c.published;
        const std::string error = expect_package_swapped_or_refused(
            c.package, "VOG.tmp.sha256", c.checksum_file, c.message, [&] {
                // Cases without fault options use pyftpdlib; the others use the fault server with
                // their options.
                if (c.server_options.empty())
                    start(Peer::Pyftpdlib);
                else
                    start(Peer::FaultServer, c.server_options);
            });
        // Every refusal's text begins with "Atualização cancelada: ".
        if (!std::string(c.message).empty()) {
            EXPECT_TRUE(error.starts_with("Atualização cancelada: ")) << error;
        }
    }
}

// A directory at the script's name makes the script impossible to write, and the run refuses
// before connecting.
TEST_F(UpdateRun, ScriptThatCannotBeWrittenIsRefusedBeforeConnecting) {
    std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << package_bytes(1000);
    fs::create_directories(work / kShellScriptName); // no file can be opened under the name
    start(Peer::Pyftpdlib);
    try {
        run();
        ADD_FAILURE() << "no failure";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot create file \"ATUALIZA.sh\""),
                  std::string::npos)
            << e.what();
    }
    // No state was reported and TEMP was never made, though the run was counted as started.
    EXPECT_TRUE(events.states.empty());
    EXPECT_FALSE(fs::exists(app / "TEMP"));
    EXPECT_EQ(events.runs_started, 1);
    EXPECT_TRUE(events.pauses.empty());
}

// The lock file removed while a run holds the folder: a second run is still kept out, told so
// before it writes anything, and the first goes on to its swap.
TEST_F(UpdateRun, ASecondRunIsKeptOutEvenWhenTheLockFileWasRemoved) {
    // Slow data at 40 ms keeps the first run mid-transfer while the second run is tried.
    const std::string package = package_bytes(200'000);
    std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << package;
    std::ofstream(app / "Fiscal.exe", std::ios::binary) << "old program";
    start(Peer::FaultServer, {"--fault", "slow-data", "--delay-ms", "40"});
    std::string second_failure;
    // Acts once, at the first pump after progress has begun; second_failure blocks later pumps.
    events.on_pump = [&] {
        if (!second_failure.empty() || events.progress.empty())
            return;
        // With the lock file removed, the second run must still be refused.
        fs::remove(app / kFolderLockName);
        test::RecordingEvents second_events;
        UpdateSession second{second_events};
        try {
            // The second session uses the same context, settings and folder as the first.
            second.run_update(ctx, settings, (work / "updater").string());
            second_failure = "no failure";
        } catch (const Error& e) {
            second_failure = e.what();
        }
    };
    run();
    // The refusal names the folder, taken from ctx.AppFolder.
    EXPECT_EQ(second_failure, "Já existe uma atualização em andamento nesta pasta (" +
                                  ctx.AppFolder + "). Aguarde que ela termine.");
    ASSERT_TRUE(wait_until([&] { return !fs::exists(work / kShellScriptName); }));
    // The first run still completes its swap.
    EXPECT_EQ(test::read_file(app / "Fiscal.exe"), package);
}

} // namespace
} // namespace vuz::update
