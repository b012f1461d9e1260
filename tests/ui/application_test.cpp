// The application object: the error box's text, the quit request and its effect on boxes,
// failures escaping handlers, and the order of creation and showing.
#include "core/error.hpp"
#include "log/update_log.hpp"
#include "ui/scripted_frontend.hpp"
#include "window/window_application.hpp"

#include <gtest/gtest.h>

namespace vuz {
namespace {

TEST(ErrorBox, PeriodAddedUnlessTheLastCharacterSortsAtOrBeforeIt) {
    struct Case {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Falha", "Falha."},
        {"Falha.", "Falha."},
        {"'' is not a valid integer value", "'' is not a valid integer value."},
        {"Pronto!", "Pronto!"}, // '!' sorts before '.'
        {"a-", "a-"},
        {"(a)", "(a)"},
        {"a,", "a,"},
        {"a/", "a/."}, // '/' sorts after '.'
        {"versão 2", "versão 2."},
        {"ação", "ação."},
        {"", ""},
        {"linha\r\n", "linha\r\n"},
    };
    // Traced cases: '!', '-', ')' and ',' all sort before '.' and keep their text. '/' and the
    // digit '2' sort after it and gain a period. "linha\r\n" ends in '\n', which sorts before '.'.
    // The empty text stays empty.
    for (const auto& c : cases)
        EXPECT_EQ(error_box_text(c.message), c.shown) << c.message;
}

// A window with handlers given by the test, routed as the updater window routes them.
struct TestForm : MainForm, WindowInput {
    explicit TestForm(WindowApplication& a) : app(a) {}
    WindowApplication& app;
    UpdaterWindow w;
    std::function<void()> on_show = [] {};
    std::function<void()> on_check = [] {};
    UpdaterWindow& window() override { return w; }
    WindowInput& input() override { return *this; }
    void FormShow() override { on_show(); }
    // As in the real window, a disabled button ignores the press. The two known buttons run their
    // work through Dispatch, so a throw from on_check reaches the error box rather than the test.
    void press(Control& b) override {
        if (!b.enabled())
            return;
        if (&b == &w.BitBtn2)
            app.Dispatch(on_check);
        if (&b == &w.bfechar)
            app.Dispatch([this] { close_window(); });
    }
    // Enter presses whatever has the focus, and does nothing when no control has it.
    void key_enter() override {
        if (w.focused())
            press(*w.focused());
    }
    void key_escape() override {}
    void focus(Control& b) override { w.set_focus(&b); }
    void close_window() override { app.CloseMainWindow(); }
};

struct AppFixture : ::testing::Test {
    test::ScriptedFrontend fe;
    WindowApplication app{fe};
    TestForm form{app};
    AppFixture() { app.SetTitle(kApplicationTitle); }
    // Expected entries in fe.seen start with these prefixes: the box kind, then the title set in
    // the constructor.
    const std::string error_box = std::string("box Error ") + kApplicationTitle + ": ";
    const std::string message_box = std::string("box Message ") + kApplicationTitle + ": ";
};

TEST_F(AppFixture, FailureInTheCreationHandlerIsShownAndStartUpGoesOn) {
    // ConvertError("") reads as "'' is not a valid integer value", and the error box adds the
    // period. The failure stops neither the show handler nor the window.
    app.CreateForm(form, [] { throw ConvertError(""); });
    form.on_show = [&] { app.ShowMessage("erro..."); };
    app.Run();
    EXPECT_EQ(fe.seen, (std::vector<std::string>{
                           error_box + "'' is not a valid integer value.",
                           message_box + "erro...", // the show handler runs before the window
                           "window shown", "window closed"}));
}

TEST_F(AppFixture, FailureEscapingAClickGoesToTheErrorBoxAndTheLoopGoesOn) {
    app.CreateForm(form, [] {});
    form.on_check = [] { throw Error("Connection refused"); };
    // Two failing presses and then Fechar. Each failure gets its own box, and the emptied action
    // queue shows the loop ran all three turns.
    fe.actions.push_back([](WindowInput& in, UpdaterWindow& w) { in.press(w.BitBtn2); });
    fe.actions.push_back([](WindowInput& in, UpdaterWindow& w) { in.press(w.BitBtn2); });
    fe.actions.push_back([](WindowInput& in, UpdaterWindow& w) { in.press(w.bfechar); });
    app.Run();
    EXPECT_EQ(fe.seen,
              (std::vector<std::string>{"window shown", error_box + "Connection refused.",
                                        error_box + "Connection refused.", "window closed"}));
    EXPECT_TRUE(fe.actions.empty());
}

TEST_F(AppFixture, BoxesMaskThePasswordsAsTheLogDoes) {
    // The log off: the boxes mask all the same.
    log::SecretScrubber secrets;
    // Two secrets, one of them a single letter. Each is masked as eight asterisks whatever its
    // length. The x inside "extra" stays, so only a standalone occurrence is masked. Only the
    // error box adds a period.
    secrets.add("Pw9");
    secrets.add("x");
    log::open("", std::move(secrets));
    app.CreateForm(form, [] {});
    form.on_show = [&] {
        app.ShowException("530 Login incorrect for Pw9; again Pw9");
        app.ShowMessage("Falha: senha x extra");
        app.ShowAttention("Pw9");
        app.Mensagem("E", "conexão recusada com a senha Pw9", "OK", "");
    };
    app.Run();
    log::close();
    EXPECT_EQ(fe.seen,
              (std::vector<std::string>{
                  error_box + "530 Login incorrect for ********; again ********.",
                  message_box + "Falha: senha ******** extra", "box Attention Atenção: ********",
                  "dialog ERRO: conexão recusada com a senha ********", "window shown",
                  "window closed"}));
}

TEST_F(AppFixture, QuitDuringStartUpEndsAtTheFirstPumpAfterTheCheck) {
    // The self-check asked for the end while the window was being created.
    app.CreateForm(form, [&] { app.Terminate(); });
    // Queued on purpose: if the loop takes any turn after the show, this fails. The count of 1
    // checked below shows it was never taken.
    fe.actions.push_back([](WindowInput&, UpdaterWindow&) { FAIL() << "the loop took a turn"; });
    form.on_show = [&] {
        form.w.Label2.set_text("Seu VUZure está com a última versão...");
        app.ProcessMessages(); // the check's network wait takes the quit request
        EXPECT_TRUE(app.Terminated());
    };
    app.Run();
    EXPECT_EQ(fe.seen, (std::vector<std::string>{"window shown", "window closed"}));
    // window_at_show holds the window's text as it came up, so the label set in the show handler
    // is found there.
    EXPECT_NE(fe.window_at_show.find("Seu VUZure"), std::string::npos);
    EXPECT_EQ(fe.actions.size(), 1u);
}

TEST_F(AppFixture, AfterTheEndRequestNoBoxWaitsWhetherOrNotAPumpTookIt) {
    // The check's failure box comes after a slow fetch (the pump ran and took the request)
    // or after a fast one (the request still queued): either way it closes unseen, and so
    // do the program's own dialog and every later box.
    for (const bool pumped : {true, false}) {
        // Fresh objects on each pass shadow the fixture's, so the end request from one pass cannot
        // reach the next.
        test::ScriptedFrontend fe;
        WindowApplication app{fe};
        TestForm form{app};
        app.SetTitle(kApplicationTitle);
        app.CreateForm(form, [&] { app.Terminate(); });
        form.on_show = [&] {
            if (pumped)
                app.ProcessMessages();
            app.ShowMessage("erro...");
            app.ShowException("x");
            app.ShowAttention("y");
            // Once the end is requested, the program's dialog returns kResultNo without being
            // seen.
            EXPECT_EQ(app.Mensagem("a", "texto", "OK", ""), kResultNo);
        };
        app.Run();
        EXPECT_EQ(fe.seen, (std::vector<std::string>{"window shown", "window closed"}))
            << (pumped ? "slow fetch" : "fast fetch");
        EXPECT_TRUE(app.Terminated());
    }
}

TEST_F(AppFixture, FecharDuringAWaitStillShowsTheStoppedRunsErrorBox) {
    // "Fechar" pressed while a handler's network wait pumps: the cut-off transfer's failure
    // is reported, and the program ends once the box is dismissed.
    app.CreateForm(form, [] {});
    form.on_check = [&] {
        // The end request is set by then, yet the error thrown next still gets its box before the
        // window closes.
        app.ProcessMessages(); // the press below arrives here
        EXPECT_TRUE(app.Terminated());
        throw Error("Transferência interrompida");
    };
    fe.actions.push_back([](WindowInput& in, UpdaterWindow& w) { in.press(w.BitBtn2); });
    fe.actions.push_back([](WindowInput& in, UpdaterWindow& w) { in.press(w.bfechar); });
    app.Run();
    EXPECT_EQ(fe.seen,
              (std::vector<std::string>{"window shown", error_box + "Transferência interrompida.",
                                        "window closed"}));
}

TEST_F(AppFixture, BoxOpeningWhileQuitIsPendingClosesAtOnce) {
    app.CreateForm(form, [&] { app.Terminate(); });
    form.on_show = [&] {
        app.ShowMessage("erro...");
        app.ShowException("x");
    };
    fe.actions.push_back([](WindowInput&, UpdaterWindow&) { FAIL() << "the loop took a turn"; });
    app.Run();
    // The first box took the request and closed unseen, and so did the next; the window
    // still came up.
    EXPECT_EQ(fe.seen, (std::vector<std::string>{"window shown", "window closed"}));
}

TEST_F(AppFixture, DialogOpenWhenQuitArrivesClosesAsCancelled) {
    app.CreateForm(form, [&] {
        app.Terminate();
        // With the quit already pending, the three-button dialog returns 2 at once and shows
        // nothing.
        EXPECT_EQ(app.Mensagem("a", "texto", "SNC", ""), 2);
        EXPECT_TRUE(app.Terminated());
    });
    app.Run();
    EXPECT_EQ(fe.seen, (std::vector<std::string>{"window shown", "window closed"}));
}

TEST_F(AppFixture, AttentionBoxHasItsOwnCaption) {
    // Called before Run, with no window at all, the box still goes to the frontend with the
    // "Atenção" caption.
    app.ShowAttention("Falha na conexão");
    EXPECT_EQ(fe.seen, std::vector<std::string>{"box Attention Atenção: Falha na conexão"});
}

// The tab order is Atualizar (BitBtn1), Verificar versão (BitBtn2), then Fechar. Fechar is enabled
// in every case, so it takes the focus when neither of the others is enabled.
TEST(WindowFocus, FirstEnabledButtonInTabOrderWhenTheWindowComesUp) {
    struct Case {
        bool atualizar, verificar;
        const char* focus;
    } cases[] = {
        {true, false, "Atualizar"},
        {false, true, "Verificar versão"},
        {false, false, "Fechar"},
        {true, true, "Atualizar"},
    };
    for (const auto& c : cases) {
        UpdaterWindow w;
        w.BitBtn1.set_enabled(c.atualizar);
        w.BitBtn2.set_enabled(c.verificar);
        w.focus_first_enabled();
        ASSERT_NE(w.focused(), nullptr);
        EXPECT_EQ(w.focused()->text(), c.focus);
    }
}

TEST(WindowModel, StateAtCreation) {
    UpdaterWindow w;
    // The lengths are std::string byte counts, so the accented letters of the two quoted parts
    // count at their encoded size.
    EXPECT_EQ(w.Label2.text().size(), std::string("ATENÇÃO:").size() + 62 +
                                          std::string("É NECESSÁRIO QUE TODOS USUÁRIOS FECHEM O "
                                                      "VUZure DURANTE ESTE PROCESSO!")
                                              .size());
    EXPECT_EQ(w.Label2.font_color(), Color::Blue);
    EXPECT_FALSE(w.BitBtn1.enabled());
    EXPECT_TRUE(w.BitBtn2.enabled());
    EXPECT_TRUE(w.bfechar.enabled());
    EXPECT_TRUE(w.Memo1.visible());
    EXPECT_FALSE(w.Memo1.enabled());
    EXPECT_EQ(w.Memo1.lines().Count(), 0u);
    EXPECT_EQ(w.StatusBar1.text(), "Aguarde...");
    EXPECT_EQ(w.lblstatus.text(), ".");
    EXPECT_EQ(w.lblcontador.text(), ".");
    EXPECT_EQ(w.Gauge1.progress(), 0);
    // No control has the focus at creation; focus_first_enabled, as in the test above, is what
    // gives one the focus.
    EXPECT_EQ(w.focused(), nullptr);
    EXPECT_FALSE(w.MemoVersaoSite.visible());
    EXPECT_EQ(w.Memo2.lines().Count(), 1u);
}

} // namespace
} // namespace vuz
