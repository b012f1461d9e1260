// The updater window with its real handlers, on a machine where the update site cannot be
// reached: what the user sees at start, the keys, and "Fechar".
#include "support/temp_dir.hpp"
#include "ui/scripted_frontend.hpp"
#include "form/updater_form.hpp"

#include <gtest/gtest.h>

namespace vuz {
namespace {

// Settings with an update site that cannot be reached, so every check ends in the "erro..." box.
Settings unreachable_site() {
    Settings s;
    s.UpdateSite = "http://127.0.0.1:1/"; // nothing listens on port 1
    s.SupportAddress = "suporte.example";
    s.FtpHost = "127.0.0.1";
    s.FtpUser = "u";
    s.FtpPassword = "p";
    s.DbPassword = "p";
    return s;
}

struct FormRun {
    test::ScriptedFrontend fe;
    WindowApplication app{fe};
    std::unique_ptr<Tfrmproutupdate> form;
    // Sets the form up as the program does: the application gets its title, the form gets the
    // settings, the arguments and a program path inside folder, and FormCreate is registered as
    // its creation handler. The folder of that path is where the form looks for the target and
    // checks for blanks.
    explicit FormRun(const std::filesystem::path& folder, std::vector<std::string> args = {}) {
        app.SetTitle(kApplicationTitle);
        form = std::make_unique<Tfrmproutupdate>(app, unreachable_site(), std::move(args),
                                                 (folder / "VUZure_zidarivozi.exe").string());
        app.CreateForm(*form, [this] { form->FormCreate(); });
    }
};

// The line the scripted front-end records for the failed check, in its "box <kind> <caption>:
// <text>" shape.
const std::string kErroBox = std::string("box Message ") + kApplicationTitle + ": erro...";

TEST(UpdaterForm, StartWithoutNetworkThenEnterEscAndFechar) {
    test::TempDir dir;
    FormRun run(dir.path());
    UpdaterWindow& w = run.form->window();
    std::string status_before_close;
    // Each message pump plays one action: Enter, then Esc, then a read of the status bar followed
    // by a press of "Fechar".
    run.fe.actions.push_back([](WindowInput& in, UpdaterWindow&) { in.key_enter(); });
    run.fe.actions.push_back([](WindowInput& in, UpdaterWindow&) { in.key_escape(); });
    run.fe.actions.push_back([&](WindowInput& in, UpdaterWindow& win) {
        status_before_close = win.StatusBar1.text();
        in.press(win.bfechar);
    });
    run.app.Run();

    // "erro..." alone first, then the window; Enter on "Verificar versão" checks again, Esc
    // does nothing, "Fechar" ends the program.
    EXPECT_EQ(run.fe.seen,
              (std::vector<std::string>{kErroBox, "window shown", kErroBox, "window closed"}));
    EXPECT_EQ(run.fe.window_at_show, std::string(kWarningCaption) +
                                         " | enabled: Verificar versão; Fechar; | focus: "
                                         "Verificar versão");
    // Every action was used, so the run ended through "Fechar" and not through the front-end
    // closing the window when the script ran out.
    EXPECT_TRUE(run.fe.actions.empty());
    EXPECT_EQ(status_before_close, "Aguarde...");
    EXPECT_EQ(w.StatusBar1.text(), "Aguarde...");
    EXPECT_EQ(w.Label2.font_color(), Color::Blue);
    EXPECT_TRUE(w.Memo1.visible());
    EXPECT_TRUE(run.app.Terminated());
    // With no target program in the folder, LocalVersion stays 0.
    EXPECT_EQ(run.form->context().LocalVersion, 0);
}

TEST(UpdaterForm, FolderWithBlankTurnsTheWarningRedEvenWhenTheCheckFails) {
    test::TempDir dir;
    // A blank in the folder name puts BlankPos above 0 and turns the warning red, even though the
    // check then fails.
    std::filesystem::create_directories(dir.path() / "Meu ERP");
    FormRun run(dir.path() / "Meu ERP");
    run.app.Run();
    EXPECT_GT(run.form->context().BlankPos, 0);
    EXPECT_EQ(run.form->window().Label2.font_color(), Color::Red);
    EXPECT_EQ(run.form->window().Label2.text(), kWarningCaption);
}

TEST(UpdaterForm, TargetWithoutVersionResourceShowsTheConversionError) {
    test::TempDir dir;
    // A file that is not a program gives an empty version string. Converting it raises the integer
    // error before the check's box appears.
    dir.write("VOG.exe", "not a program");
    FormRun run(dir.path());
    run.app.Run();
    ASSERT_GE(run.fe.seen.size(), 2u);
    EXPECT_EQ(run.fe.seen[0],
              std::string("box Error ") + kApplicationTitle + ": '' is not a valid integer value.");
    EXPECT_EQ(run.fe.seen[1], kErroBox);
    EXPECT_EQ(run.form->context().LocalVersion, 0);
}

TEST(UpdaterForm, CommandLineChoosesPackageVersionFileAndTarget) {
    test::TempDir dir;
    // Run is never called, so only the constructor's reading of the arguments is checked. The
    // version file name is joined to the update site to form VersionUrl.
    FormRun run(dir.path(), {"/c", "modulo.tmp", "vmodulo.ini", "modulo.exe"});
    const RunContext& ctx = run.form->context();
    EXPECT_EQ(ctx.PackageName, "modulo.tmp");
    EXPECT_EQ(ctx.VersionUrl, "http://127.0.0.1:1/vmodulo.ini");
    EXPECT_EQ(ctx.TargetExe, "modulo.exe");
}

} // namespace
} // namespace vuz
