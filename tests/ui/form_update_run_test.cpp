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
    // The script lines come first, so the shell runs them and leaves at exit 0 before any padding;
    // running the package writes a file named after it with ".ran" appended. The text is then
    // padded with '#' to a fixed offset, followed by two four-byte fields, and padded again to n
    // bytes.
    std::string s = "MZ=1\necho ran > \"$0.ran\"\nexit 0\n";
    s.resize(0x3C, '#');
    s += std::string("\x40\0\0\0", 4);
    s += std::string("PE\0\0", 4);
    s.resize(n, '#');
    return s;
}

// The window's input as the user reaches it: only "Fechar" is pressed in these runs.
class FecharInput : public WindowInput {
  public:
    // Only a press on the Fechar button reaches the form, as bfecharClick; every other input is
    // ignored, so a scripted action can do nothing else.
    explicit FecharInput(Tfrmproutupdate& form) : form_(form) {}
    void press(Control& button) override {
        if (&button == &form_.window().bfechar)
            form_.bfecharClick();
    }
    void key_enter() override {}
    void key_escape() override {}
    void focus(Control&) override {}
    void close_window() override {}

  private:
    Tfrmproutupdate& form_;
};

// Each test gets a fresh temporary tree: the application folder, the FTP server's root and the
// working directory in which the run writes its swap script. use_server rebuilds the form, but
// status_texts and fe.seen carry over between servers unless a test clears them.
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

    // The Brazilian locale makes byte counts group with a dot, so the figures read like
    // "Transferidos: 4.882 Kb".
    FormUpdateRun() {
        ::setenv("LC_ALL", "pt_BR.UTF-8", 1);
        fs::create_directories(app_folder);
        fs::create_directories(ftp_root);
        fs::create_directories(work);
        ::chmod(ftp_root.c_str(), 0755);
        ::chmod(dir.path().c_str(), 0755);
        app.SetTitle(kApplicationTitle);
        use_server(test::start_pyftpdlib(ftp_root));
    }

    // The form as the program makes it, against `server`.
    void use_server(test::FtpPeer server) {
        // The previous server is released before the new one is kept; the form is then made anew,
        // so its settings carry the new port and credentials.
        peer.reset();
        peer.emplace(std::move(server));
        Settings settings;
        settings.FtpHost = "127.0.0.1";
        settings.FtpPort = peer->port();
        settings.FtpUser = peer->user;
        settings.FtpPassword = peer->password;
        form = std::make_unique<Tfrmproutupdate>(app, settings, std::vector<std::string>{},
                                                 (work / "updater").string());
        // The run context is set after construction and overrides the folder the package goes to,
        // the package's name and the program it replaces; AppFolder is given with a trailing
        // slash.
        RunContext& ctx = form->context();
        ctx.AppFolder = app_folder.string() + "/";
        ctx.PackageName = "VOG.tmp";
        ctx.TargetExe = "Fiscal.exe";
        UpdaterWindow& w = form->window();
        // Records every text the status bar takes, in order, for comparison with the expected
        // sequence of FTP states.
        w.listener = [this, &w](const Control& c) {
            if (&c == &w.StatusBar1)
                status_texts.push_back(c.text());
        };
        // Atualizar starts enabled so the tests can see the run disable it.
        w.BitBtn1.set_enabled(true);
    }

    void press_atualizar() {
        // The click runs with work as the current directory, which is where the tests later look
        // for the swap script.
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
    // 5'000'000 / 1024 = 4882.8, shown truncated and grouped by the locale as 4.882.
    EXPECT_EQ(w.lblcontador.text(), "Transferidos: 4.882 Kb");
    EXPECT_FALSE(w.BitBtn1.enabled());
    EXPECT_FALSE(w.Memo1.visible());
    EXPECT_FALSE(w.Memo1.lines().Lines().empty()); // the server's listing
    EXPECT_EQ(w.Label2.text(), "Por favor Aguarde o processo terminar...");
    EXPECT_TRUE(fe.seen.empty());   // no box
    EXPECT_TRUE(app.QuitPending()); // the window closes: the program ends

    // The swap runs after the program ends; once its script is gone, the target program must hold
    // the package's exact bytes.
    ASSERT_TRUE(test::wait_until([&] { return !fs::exists(work / update::kShellScriptName); }));
    EXPECT_EQ(test::read_file(app_folder / "Fiscal.exe"), package);
}

// Each case starts a fresh fault server over the same root, and its command log lets the test see
// when the checksum file was asked for.
TEST_F(FormUpdateRun, ConnectionEndingDuringTheChecksumFetchShowsAsEnded) {
    // The checksum file is fetched on the package's connection, out of the window's sight;
    // the connection's end is not: the window must not go on saying "Lendo...".
    const struct {
        const char* what;
        const char* fault;
        bool press_fechar;
        std::vector<std::string> end_states;
    } cases[] = {
        {"the server closes the connection", "drop-control", false, {"Desconectado!"}},
        {"Fechar is pressed", "stall-data", true, {"Desconectando..", "Desconectado!"}},
    };
    std::optional<FecharInput> input;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << package_bytes(100'000);
        std::ofstream(ftp_root / "VOG.tmp.sha256", std::ios::binary)
            << std::string(64, 'a') << "  VOG.tmp\n";
        std::ofstream(app_folder / "Fiscal.exe", std::ios::binary) << "old program";
        // Each fault writes its own log, so one case's commands cannot satisfy the other case's
        // wait.
        const fs::path commands = dir.path() / (std::string(c.fault) + ".log");
        use_server(test::start_ftp_fault_server(ftp_root,
                                                {"--fault", c.fault, "--log", commands.string()}));
        // use_server keeps these, so what the previous case saw is cleared here.
        status_texts.clear();
        fe.seen.clear();
        // Pressed once the checksum file has been asked for, while its transfer waits.
        std::function<void(WindowInput&, UpdaterWindow&)> when_asked;
        if (c.press_fechar) {
            // Rebuilt for the case's new form, since use_server replaced the old one.
            input.emplace(*form);
            fe.show_main_window(form->window(), *input);
            // Until the log shows the RETR for the checksum file, the action puts a copy of itself
            // back at the front of the queue so the front-end retries it first; once it shows, it
            // presses Fechar while that transfer waits.
            when_asked = [&](WindowInput& in, UpdaterWindow& w) {
                if (!fs::exists(commands) ||
                    test::read_file(commands).find("RETR VOG.tmp.sha256") == std::string::npos)
                    fe.actions.push_front(when_asked);
                else
                    in.press(w.bfechar);
            };
            fe.actions.push_back(when_asked);
        }

        // The run fails in both cases, so the click throws.
        EXPECT_ANY_THROW(press_atualizar());

        std::vector<std::string> expected = {"Conectando..", "Conectado ao Servidor FTP! Aguarde..",
                                             "Lendo...", "Transferindo..", "Lendo..."};
        expected.insert(expected.end(), c.end_states.begin(), c.end_states.end());
        EXPECT_EQ(status_texts, expected);
        const UpdaterWindow& w = form->window();
        EXPECT_EQ(w.StatusBar1.text(), "Desconectado!");
        EXPECT_EQ(w.Gauge1.progress(), 100);
        // The figures are still the listing's: the checksum file's never showed.
        EXPECT_EQ(w.lblstatus.text(), "Download!!");
        EXPECT_EQ(w.lblcontador.text(), "Transferidos: 0 Kb");
        // No swap took place: the target keeps its old bytes.
        EXPECT_EQ(test::read_file(app_folder / "Fiscal.exe"), "old program");
    }
}

TEST_F(FormUpdateRun, MainProgramWithoutItsDatabaseShowsTheAttentionBoxAndEnds) {
    std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << package_bytes(1000);
    std::ofstream(app_folder / "VOG.exe", std::ios::binary) << "old program";
    form->context().TargetExe = "VOG.exe"; // no ConfigPersonal.ini

    // The download completes first; the database step then fails, the box is shown and the click
    // throws.
    EXPECT_ANY_THROW(press_atualizar());

    EXPECT_EQ(fe.seen, std::vector<std::string>{
                           "box Attention Atenção: "
                           "Não foi possivel se conectar com o banco de dados DataBase.\r"
                           "verifique se o arquivo de configuração ConfigPersonal.ini está "
                           "configurado, \rou se o servidor Firebird está instalado. \r"
                           "Entre em contato com suporte para esclarecer qualquer dúvida."});
    EXPECT_TRUE(app.QuitPending());
    EXPECT_EQ(form->window().StatusBar1.text(), "Desconectado!"); // the download came first
    // The run stops before its swap script is written, so nothing replaces VOG.exe.
    EXPECT_FALSE(fs::exists(work / update::kShellScriptName));
    EXPECT_EQ(test::read_file(app_folder / "VOG.exe"), "old program");
}

TEST_F(FormUpdateRun, OpenConnectionShowsConectadoNoFtpAndSkipsTheDownload) {
    form->window().StatusBar1.set_text("Aguarde...");
    std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << "never fetched";
    fs::create_directories(app_folder / "TEMP");
    // The package is placed where the run keeps it, and the server's copy differs, so the final
    // check shows the second run never downloaded.
    std::ofstream(app_folder / "TEMP" / "VOG.tmp", std::ios::binary) << package_bytes(1000);
    std::ofstream(app_folder / "Fiscal.exe", std::ios::binary) << "old program";
    // A download that failed before its end leaves the connection open.
    form->context().PackageName = "missing.tmp";
    // The server has no file of that name: the download fails, and the window reports the run as
    // interrupted.
    EXPECT_ANY_THROW(press_atualizar());
    EXPECT_EQ(form->window().StatusBar1.text(), "Abortado!");
    EXPECT_EQ(form->window().Label2.text(), "A atualização foi interrompida."); // no more waiting
    form->context().PackageName = "VOG.tmp";
    status_texts.clear();

    // With the connection still open, the run only reports it in a box, then disconnects and goes
    // on with the package already in TEMP.
    press_atualizar();

    EXPECT_EQ(fe.seen, std::vector<std::string>{std::string("box Message ") + kApplicationTitle +
                                                ": Conectado no FTP"});
    EXPECT_EQ(status_texts, (std::vector<std::string>{"Desconectando..", "Desconectado!"}));
    ASSERT_TRUE(test::wait_until([&] { return !fs::exists(work / update::kShellScriptName); }));
    EXPECT_EQ(test::read_file(app_folder / "Fiscal.exe"), package_bytes(1000));
}

} // namespace
} // namespace vuz
