// "Atualizar" pressed on the updater window against a real FTP server: what the window shows
// of the run, in order, and the boxes.
#include "form/updater_form.hpp"
#include "support/peers.hpp"
#include "support/temp_dir.hpp"
#include "support/wait.hpp"
#include "ui/scripted_frontend.hpp"
#include "update/current_dir.hpp"
#include "update/swap_script.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vuz {
namespace {

namespace fs = std::filesystem;

// A package that passes as a Windows program image and that the shell runs as a script.
std::string package_bytes(std::size_t n) {
    std::string s = "MZ=1\necho ran > \"$0.ran\"\nexit 0\n";
    s.resize(0x3C, '#');
    s += std::string("\x40\0\0\0", 4);
    s += std::string("PE\0\0", 4);
    s.resize(n, '#');
    return s;
}

struct FormUpdateRun : ::testing::Test {
    test::TempDir dir;
    fs::path app_folder = dir.path() / "VOG erp";
    fs::path ftp_root = dir.path() / "ftp";
    fs::path work = dir.path() / "cwd";
    test::ScriptedFrontend fe;
    WindowApplication app{fe};
    std::optional<test::FtpPeer> peer;
    std::unique_ptr<Tfrmproutupdate> form;
    std::vector<std::string> status_texts;

    FormUpdateRun() {
        ::setenv("LC_ALL", "pt_BR.UTF-8", 1);
        fs::create_directories(app_folder);
        fs::create_directories(ftp_root);
        fs::create_directories(work);
        ::chmod(ftp_root.c_str(), 0755);
        ::chmod(dir.path().c_str(), 0755);
        app.SetTitle(kApplicationTitle);
        peer.emplace(test::start_pyftpdlib(ftp_root));
        Settings settings;
        settings.FtpHost = "127.0.0.1";
        settings.FtpPort = peer->port();
        settings.FtpUser = peer->user;
        settings.FtpPassword = peer->password;
        form = std::make_unique<Tfrmproutupdate>(app, settings, std::vector<std::string>{},
                                                 (work / "updater").string());
        RunContext& ctx = form->context();
        ctx.AppFolder = app_folder.string() + "/";
        ctx.PackageName = "VOG.tmp";
        ctx.TargetExe = "Fiscal.exe";
        UpdaterWindow& w = form->window();
        w.listener = [this, &w](const Control& c) {
            if (&c == &w.StatusBar1)
                status_texts.push_back(c.text());
        };
        w.BitBtn1.set_enabled(true);
    }

    void press_atualizar() {
        test::CurrentDir here(work);
        form->BitBtn1Click();
    }
};

TEST_F(FormUpdateRun, WindowFollowsTheDownloadAndClosesForTheSwap) {
    const std::string package = package_bytes(5'000'000);
    std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << package;
    std::ofstream(app_folder / "Fiscal.exe", std::ios::binary) << "old program";

    press_atualizar();

    // The listing, then the package; the checksum file the server does not have is
    // fetched quietly.
    EXPECT_EQ(status_texts,
              (std::vector<std::string>{"Conectando..", "Conectado ao Servidor FTP! Aguarde..",
                                        "Lendo...", "Transferindo..", "Lendo...", "Transferindo..",
                                        "Lendo...", "Desconectando..", "Desconectado!"}));
    const UpdaterWindow& w = form->window();
    EXPECT_EQ(w.Gauge1.progress(), 100);
    EXPECT_EQ(w.lblstatus.text(), "Download!!");
    EXPECT_EQ(w.lblcontador.text(), "Transferidos: 4.882 Kb");
    EXPECT_FALSE(w.BitBtn1.enabled());
    EXPECT_FALSE(w.Memo1.visible());
    EXPECT_FALSE(w.Memo1.lines().Lines().empty()); // the server's listing
    EXPECT_EQ(w.Label2.text(), "Por favor Aguarde o processo terminar...");
    EXPECT_TRUE(fe.seen.empty());   // no box
    EXPECT_TRUE(app.QuitPending()); // the window closes: the program ends

    ASSERT_TRUE(test::wait_until([&] { return !fs::exists(work / update::kShellScriptName); }));
    EXPECT_EQ(test::read_file(app_folder / "Fiscal.exe"), package);
}

TEST_F(FormUpdateRun, MainProgramWithoutItsDatabaseShowsTheAttentionBoxAndEnds) {
    std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << package_bytes(1000);
    std::ofstream(app_folder / "VOG.exe", std::ios::binary) << "old program";
    form->context().TargetExe = "VOG.exe"; // no ConfigPersonal.ini

    EXPECT_ANY_THROW(press_atualizar());

    EXPECT_EQ(fe.seen, std::vector<std::string>{
                           "box Attention Atenção: "
                           "Não foi possivel se conectar com o banco de dados DataBase.\r"
                           "verifique se o arquivo de configuração ConfigPersonal.ini está "
                           "configurado, \rou se o servidor Firebird está instalado. \r"
                           "Entre em contato com suporte para esclarecer qualquer dúvida."});
    EXPECT_TRUE(app.QuitPending());
    EXPECT_EQ(form->window().StatusBar1.text(), "Desconectado!"); // the download came first
    EXPECT_FALSE(fs::exists(work / update::kShellScriptName));
    EXPECT_EQ(test::read_file(app_folder / "VOG.exe"), "old program");
}

TEST_F(FormUpdateRun, OpenConnectionShowsConectadoNoFtpAndSkipsTheDownload) {
    form->window().StatusBar1.set_text("Aguarde...");
    std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << "never fetched";
    fs::create_directories(app_folder / "TEMP");
    std::ofstream(app_folder / "TEMP" / "VOG.tmp", std::ios::binary) << package_bytes(1000);
    std::ofstream(app_folder / "Fiscal.exe", std::ios::binary) << "old program";
    // A download that failed before its end leaves the connection open.
    form->context().PackageName = "missing.tmp";
    EXPECT_ANY_THROW(press_atualizar());
    EXPECT_EQ(form->window().StatusBar1.text(), "Abortado!");
    EXPECT_EQ(form->window().Label2.text(), "A atualização foi interrompida."); // no more waiting
    form->context().PackageName = "VOG.tmp";
    status_texts.clear();

    press_atualizar();

    EXPECT_EQ(fe.seen, std::vector<std::string>{std::string("box Message ") + kApplicationTitle +
                                                ": Conectado no FTP"});
    EXPECT_EQ(status_texts, (std::vector<std::string>{"Desconectando..", "Desconectado!"}));
    ASSERT_TRUE(test::wait_until([&] { return !fs::exists(work / update::kShellScriptName); }));
    EXPECT_EQ(test::read_file(app_folder / "Fiscal.exe"), package_bytes(1000));
}

} // namespace
} // namespace vuz
