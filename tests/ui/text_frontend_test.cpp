// The program with its text front-end, driven through pipes as a script would drive it:
// what it prints at start, the presses it takes, and how it ends.
#include "check/check_site.hpp"
#include "support/temp_dir.hpp"
#include "ui/program_session.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace vuz {
namespace {

namespace fs = std::filesystem;

// The warning line as the text front-end prints it. The run of blanks inside the caption is part
// of the exact comparison.
const std::string kWarning =
    "Label2: ATENÇÃO:                                                              "
    "É NECESSÁRIO QUE TODOS USUÁRIOS FECHEM O VUZure DURANTE ESTE PROCESSO!";
// The box shown when the version check cannot reach the site. It appears before the window and
// again after each Enter on "Verificar versão".
const std::string kErroBox = "Message box \"VOG erp - Atualizador do Sistema\": erro...";

// The program copied into a folder of its own, with its settings in the environment.
struct Installed {
    test::TempDir dir;
    fs::path program;
    // The program is copied into a fresh temporary folder, so the only files beside it are those a
    // test adds.
    explicit Installed() {
#ifdef _WIN32
        program = dir.path() / "VUZure_zidarivozi.exe";
        // On Windows, the drive "Z:" is put in front of the build's program path before copying.
        fs::copy_file(std::string("Z:") + VUZURE_PROGRAM, program);
#else
        program = dir.path() / "VUZure_zidarivozi";
        fs::copy_file(VUZURE_PROGRAM, program);
#endif
    }
    std::map<std::string, std::string> env(const std::string& site) const {
        return {{"VUZURE_UI", "text"},
                {"VUZURE_UPDATE_SITE", site},
                {"VUZURE_SUPPORT_ADDRESS", "suporte.example"},
                {"VUZURE_FTP_HOST", "127.0.0.1"},
                {"VUZURE_FTP_USER", "u"},
                {"VUZURE_FTP_PASSWORD", "p"},
                {"VUZURE_DB_PASSWORD", "p"}};
    }
};

TEST(TextFrontEnd, StartWithoutSiteThenKeysThenEnd) {
    Installed inst;
    test::ProgramSession s(inst.program, {}, inst.env("http://127.0.0.1:1/"));
    // The focus line is the last line of the start-up transcript, so waiting for it lets the whole
    // transcript be compared in one go.
    ASSERT_TRUE(s.wait_for("Focus: Verificar versão"));
    EXPECT_EQ(s.lines(), (std::vector<std::string>{
                             kErroBox, "Box buttons: OK", "Box answer: OK",
                             "Window: VOG erp [Atualizador do Sistema]", kWarning,
                             "Label2 colour: blue", "Gauge: 0%", "lblstatus: .", "lblcontador: .",
                             "Memo1: shown", "Memo1 lines: 0", "Status: Aguarde...",
                             "Enabled: Verificar versão, Fechar", "Focus: Verificar versão"}));
    // Enter checks again; Esc does nothing; unknown words are named; Tab moves to "Fechar".
    s.send("enter");
    // Waiting for the second box's answer keeps the next presses' output from mixing with the
    // check's output.
    ASSERT_TRUE(s.wait_for("Box answer: OK"));
    // The three words go out without waits. Of them, only "abrir" leaves a line of its own, and
    // the effect of Tab shows as the next focus line.
    for (const char* press : {"esc", "abrir", "tab"})
        s.send(press);
    ASSERT_TRUE(s.wait_for("Focus: Fechar"));
    // Press words match button captions regardless of case: "Fechar" here and "fechar" in later
    // tests both close the window.
    s.send("Fechar");
    // A close by "Fechar" ends with code 0. wait_exit also drains the remaining output, so "Window
    // closed" is in the lines.
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_EQ(s.lines_from("Focus: Verificar versão"),
              (std::vector<std::string>{"Focus: Verificar versão", kErroBox, "Box buttons: OK",
                                        "Box answer: OK", "Unknown input: abrir", "Focus: Fechar",
                                        "Window closed"}));
}

TEST(TextFrontEnd, EndOfInputClosesAsFecharDoes) {
    Installed inst;
    test::ProgramSession s(inst.program, {}, inst.env("http://127.0.0.1:1/"));
    // No press is ever sent. At end of input the program moves focus to "Fechar" and closes as a
    // press of it would.
    s.close_input();
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_EQ(s.lines_from("End of input"),
              (std::vector<std::string>{"End of input", "Focus: Fechar", "Window closed"}));
}

TEST(TextFrontEnd, NewerProgramPublishedOffersTheUpdate) {
    Installed inst;
    test::CheckSite site;
    // The first line of the version file is the published version and the lines after it are the
    // notes, which the expected output shows as two Memo1 lines.
    site.put("vVUZure.ini", "1006\r\nBASE/2020\r\nCorreções de notas");
    test::ProgramSession s(inst.program, {}, inst.env(site.base()));
    ASSERT_TRUE(s.wait_for("Focus: Atualizar"));
    EXPECT_EQ(s.lines_from("Window: VOG erp [Atualizador do Sistema]"),
              (std::vector<std::string>{
                  "Window: VOG erp [Atualizador do Sistema]",
                  "Label2: Existe uma versão mais nova do VUZure disponível...",
                  "Label2 colour: blue", "Gauge: 0%", "lblstatus: .", "lblcontador: .",
                  "Memo1: shown", "Memo1 lines: 2", "| BASE/2020", "| CorreÃ§Ãµes de notas",
                  "Status: Aguarde...", "Enabled: Atualizar, Fechar", "Focus: Atualizar"}));
    // "verificar" names a disabled button, so it leaves no line; only "fechar" acts.
    s.send("verificar"); // disabled: nothing happens
    s.send("fechar");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_EQ(s.lines_from("Focus: Atualizar").back(), "Window closed");
}

// A plain-HTTP site can send anything: its notes must not drive the operator's terminal.
TEST(TextFrontEnd, ControlCharactersFromTheSiteAreShownNotObeyed) {
    Installed inst;
    test::CheckSite site;
    site.put("vVUZure.ini", "1006\r\nBASE/2020\r\n\x1b]0;pwned\x07\x1b[2Jnotas\tx\x7f");
    test::ProgramSession s(inst.program, {}, inst.env(site.base()));
    ASSERT_TRUE(s.wait_for("Focus: Atualizar"));
    // Counting from the memo's line count, lines[1] is the first note and lines[2] is the note
    // carrying the control bytes.
    const auto lines = s.lines_from("Memo1 lines: 2");
    ASSERT_GE(lines.size(), 3u);
    // Control bytes arrive in caret notation (ESC as ^[, BEL as ^G, tab as ^I, DEL as ^?), so the
    // terminal receives no escape sequence.
    EXPECT_EQ(lines[2], "| ^[]0;pwned^G^[[2Jnotas^Ix^?");
    s.send("fechar");
    EXPECT_EQ(s.wait_exit(), 0);
}

TEST(TextFrontEnd, UpToDateFocusesFecharAndEnterCloses) {
    Installed inst;
    test::CheckSite site;
    // The published version is not newer, so only "Fechar" is enabled and focused, and Enter
    // presses it.
    site.put("vVUZure.ini", "0\r\nBASE/2020");
    test::ProgramSession s(inst.program, {}, inst.env(site.base()));
    ASSERT_TRUE(s.wait_for("Focus: Fechar"));
    s.send("enter");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_EQ(s.lines_from("Window: VOG erp [Atualizador do Sistema]"),
              (std::vector<std::string>{"Window: VOG erp [Atualizador do Sistema]",
                                        "Label2: Seu VUZure está com a última versão...",
                                        "Label2 colour: blue", "Gauge: 0%", "lblstatus: .",
                                        "lblcontador: .", "Memo1: shown", "Memo1 lines: 1",
                                        "| BASE/2020", "Status: Aguarde...", "Enabled: Fechar",
                                        "Focus: Fechar", "Window closed"}));
}

TEST(TextFrontEnd, NewerUpdaterPublishedShowsTheMessageThenEndsByItself) {
    Installed inst;
    test::CheckSite site;
    // Publishing the updater's own version file makes the program show the dialog first and end
    // with no input, so no "End of input" line appears.
    site.put("vVURuderevorod.ini", "1006\r\n");
    site.put("vVUZure.ini", "1006\r\nBASE/2020\r\n");
    test::ProgramSession s(inst.program, {}, inst.env(site.base()));
    // No press at all: the program must end by itself.
    EXPECT_EQ(s.wait_exit(), 0);
    const std::vector<std::string> expected{
        "Dialog \"Mensagem de diálogo\": Nova Versão VURuderevorod disponível, Baixe em "
        "suporte.example clique em suporte, faça o download da versão atual do "
        "VUZure_zidarivozi e salve na pasta do programa que esta sendo atualizado ou se "
        "preferir entre em contato com o suporte.",
        "Dialog buttons: OK", "Dialog answer: OK", "Window: VOG erp [Atualizador do Sistema]",
        "Label2: Existe uma versão mais nova do VUZure disponível..."};
    ASSERT_GE(s.lines().size(), expected.size());
    // Only the first five lines are fixed. Of the lines after them, only the last is checked.
    EXPECT_EQ(std::vector<std::string>(s.lines().begin(), s.lines().begin() + 5), expected);
    EXPECT_EQ(s.lines().back(), "Window closed");
    EXPECT_TRUE(s.lines_from("End of input").empty());
}

TEST(TextFrontEnd, NewerUpdaterPublishedAndTheCheckFailingEndsWithoutTheErroBox) {
    // The window's check fails at once or after a long wait: either way, after the
    // self-check's message the program ends by itself, without a box waiting for OK.
    for (const char* version_file : {"_fault/status/500", "_fault/wait/900/500"}) {
        Installed inst;
        test::CheckSite site;
        site.put("vVURuderevorod.ini", "1006\r\n");
        // The arguments choose the package, the version file and the target, in the order the
        // form's command-line test checks.
        test::ProgramSession s(inst.program, {"/C", "VOG.tmp", version_file, "VOG.exe"},
                               inst.env(site.base()));
        EXPECT_EQ(s.wait_exit(), 0) << version_file;
        ASSERT_FALSE(s.lines().empty()) << version_file;
        // rfind at position 0 tests that the first line starts with the dialog's text.
        EXPECT_EQ(s.lines().front().rfind("Dialog \"Mensagem de diálogo\": Nova Versão", 0), 0u)
            << version_file;
        for (const auto& line : s.lines()) {
            EXPECT_EQ(line.find("box \""), std::string::npos) << version_file << ": " << line;
            EXPECT_EQ(line.find("Box "), std::string::npos) << version_file << ": " << line;
        }
        EXPECT_EQ(s.lines().back(), "Window closed") << version_file;
        EXPECT_TRUE(s.lines_from("End of input").empty()) << version_file;
    }
}

TEST(TextFrontEnd, SettingsErrorIsShownAndTheProgramFails) {
    Installed inst;
    auto env = inst.env("ftp://nowhere/");
    test::ProgramSession s(inst.program, {}, env);
    EXPECT_EQ(s.wait_exit(), 1);
    ASSERT_FALSE(s.lines().empty());
    EXPECT_EQ(s.lines()[0], "Error box \"VOG erp - Atualizador do Sistema\": Variável de ambiente "
                            "VUZURE_UPDATE_SITE: 'UpdateSite' deve começar com http:// e "
                            "terminar com /.");
}

#ifndef _WIN32
// The program's own path is longer than the system hands out (reached by relative steps):
// it cannot learn its folder, and says so instead of aborting.
TEST(TextFrontEnd, UnreadableOwnPathIsShownAndTheProgramFails) {
    Installed inst;
    // Twenty nested folders of 250 characters each give a path of over 5000 characters, past the
    // system's path limit. It is reached one relative cd at a time, and the program is started
    // there by a relative path.
    const std::string part(250, 'p');
    std::string steps;
    fs::path deep = inst.dir.path();
    fs::create_directory(deep / "deep");
    for (int i = 0; i < 20; ++i)
        steps += " && mkdir " + part + " && cd " + part;
    const std::string script = "cd '" + (inst.dir.path() / "deep").string() + "'" + steps +
                               " && cp '" + inst.program.string() + "' prog && exec env ./prog";
    {
        test::ProgramSession s("/bin/bash", {"-c", script}, inst.env("http://127.0.0.1:1/"));
        EXPECT_EQ(s.wait_exit(), 1);
        // (a sanitized build adds a warning of its own about the same path)
        const std::string box = "Error box \"VOG erp - Atualizador do Sistema\": O caminho do "
                                "programa não pôde ser lido.";
        // The box is searched for anywhere in the output, because other lines may come before it.
        EXPECT_NE(std::find(s.lines().begin(), s.lines().end(), box), s.lines().end())
            << testing::PrintToString(s.lines());
    }
    // rm walks the tree by relative steps; a full path that deep is out of the system's reach.
    EXPECT_EQ(std::system(("rm -rf '" + (inst.dir.path() / "deep").string() + "'").c_str()), 0);
}
#endif

} // namespace
} // namespace vuz
