// Puts the updater window in one of its states, or shows the message dialog or a standard
// box, through the real front-end of this build, so that the front-end tests can look at it
// and type into it. It reports what the window tells its input on stdout, one line each.
//
//   window_driver window created|newer|uptodate|uptodate-red|checkfailed|running
//   window_driver dialog KIND SET [long]    prints "result N" when the dialog closes
//   window_driver box message|error|attention
#include "frontends/frontend.hpp"
#include "frontends/frontend_factory.hpp"
#include "window/mensagem.hpp"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The input of the real window routes the same way: Enter presses the focused button, Esc
// does nothing, and "Fechar" or the title bar's close button ends the loop.
class RecordingInput : public vuz::WindowInput {
  public:
    explicit RecordingInput(vuz::UpdaterWindow& w) : window_(w) {}
    bool closed = false;

    void press(vuz::Control& b) override {
        if (!b.enabled() || !b.visible())
            return;
        Say("press " + b.name());
        if (&b == &window_.bfechar)
            closed = true;
    }
    void key_enter() override {
        Say("enter");
        if (window_.focused())
            press(*window_.focused());
    }
    void key_escape() override { Say("escape"); }
    void focus(vuz::Control& b) override {
        window_.set_focus(&b);
        Say("focus " + b.name());
    }
    void close_window() override {
        Say("close");
        closed = true;
    }

  private:
    vuz::UpdaterWindow& window_;
};

void SetState(vuz::UpdaterWindow& w, const std::string& state) {
    using vuz::Color;
    const std::vector<std::string> notes{
        "Versão 2.4.0.1 - novidades:",
        "- Relatório de vendas com filtro por período e por vendedor, exportável para planilha.",
        "- Correção na emissão de notas fiscais."};
    if (state == "newer") {
        w.Label2.set_text("Existe uma versão mais nova do VUZure disponível...");
        w.BitBtn1.set_enabled(true);
        w.BitBtn2.set_enabled(false);
        w.Memo1.assign_lines(notes);
    } else if (state == "uptodate" || state == "uptodate-red") {
        w.Label2.set_text("Seu VUZure está com a última versão...");
        if (state == "uptodate-red")
            w.Label2.set_font_color(Color::Red);
        w.BitBtn1.set_enabled(false);
        w.BitBtn2.set_enabled(false);
        w.Memo1.assign_lines(notes);
    } else if (state == "running") {
        w.Label2.set_text("Por favor Aguarde o processo terminar...");
        w.BitBtn1.set_enabled(false);
        w.BitBtn2.set_enabled(false);
        w.Memo1.set_visible(false);
        w.StatusBar1.set_text("Conectado ao Servidor FTP! Aguarde..");
        w.lblstatus.set_text("Download");
        w.lblcontador.set_text("1.234.567 bytes");
        w.Gauge1.set_progress(100);
    }
}

int RunWindow(vuz::Frontend& fe, const std::string& state) {
    vuz::UpdaterWindow window;
    SetState(window, state);
    RecordingInput input(window);
    fe.show_main_window(window, input);
    if (state == "created" || state == "checkfailed")
        window.set_focus(&window.BitBtn2);
    else
        window.focus_first_enabled();
    Say("shown");
    while (!input.closed)
        fe.wait_message();
    fe.close_main_window();
    fe.process_pending();
    Say("closed");
    return 0;
}

// Texts are built in: a Windows program's arguments pass through the ANSI code page.
int RunDialog(vuz::Frontend& fe, const std::string& kind, const std::string& set, bool long_text) {
    std::string text = "Existe uma nova versão do atualizador.\r\nBaixe-a no site de suporte.";
    if (long_text)
        text += "\r\nAtenção: feche o VUZure em todas as estações antes de atualizar, senão a "
                "troca do programa não poderá ser concluída.";
    vuz::DialogState state;
    Say("shown");
    uint16_t result = vuz::Mensagem(
        state, fe, [] { return false; }, kind, text, set, "");
    Say("result " + std::to_string(result));
    return 0;
}

int RunBox(vuz::Frontend& fe, const std::string& kind) {
    const std::string text = "Não foi possível conectar ao banco de dados.";
    vuz::StandardBox box;
    box.kind = kind == "error"       ? vuz::BoxKind::Error
               : kind == "attention" ? vuz::BoxKind::Attention
                                     : vuz::BoxKind::Message;
    box.caption = kind == "attention" ? "Atenção" : "VOG erp - Atualizador do Sistema";
    box.text = text;
    Say("shown");
    fe.show_box(box);
    Say("closed");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
#ifdef _WIN32
        auto fe = vuz::make_win32_frontend();
#else
        auto fe = vuz::make_fltk_frontend();
#endif
        std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "window" && argc == 3)
            return RunWindow(*fe, argv[2]);
        if (mode == "dialog" && (argc == 4 || argc == 5))
            return RunDialog(*fe, argv[2], argv[3], argc == 5);
        if (mode == "box" && argc == 3)
            return RunBox(*fe, argv[2]);
        std::fprintf(stderr, "usage: window_driver window STATE | dialog KIND SET [long] | "
                             "box KIND\n");
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
