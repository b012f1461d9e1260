// The message dialog: caption, colours, button rows, heights, centring, and the result of
// every way of closing it.
#include "window/mensagem.hpp"
#include "ui/scripted_frontend.hpp"

#include <gtest/gtest.h>

namespace vuz {
namespace {

// What the scripted front-end saw of the dialog when it opened, plus the result Mensagem returned.
struct Shown {
    std::string caption;
    Rgb color{0, 0, 0};
    std::string buttons;
    int memo_height = 0, panel3_height = 0, outer_height = 0, outer_width = 0, left = 0, top = 0;
    uint16_t result = 0;
};

// Runs Mensagem; `act` is the user's one action on the dialog (null: close it from the
// title bar).
Shown show(const std::string& kind, const std::string& text, const std::string& set,
           std::function<void(MessageDialog&)> act = nullptr, ScreenMetrics metrics = {}) {
    test::ScriptedFrontend fe;
    fe.metrics = metrics;
    DialogState state;
    Shown s;
    fe.dialog_actions.push_back([&](MessageDialog& d) {
        s.caption = d.caption;
        s.color = d.color;
        for (const auto& b : d.buttons())
            s.buttons += (s.buttons.empty() ? "" : ",") + b.caption;
        s.memo_height = d.memo_height;
        s.panel3_height = d.panel3_height;
        s.outer_height = d.outer_height;
        s.outer_width = d.outer_width;
        s.left = d.left;
        s.top = d.top;
        if (act)
            act(d);
        else
            d.close_cancelled();
    });
    // The quit check always answers false, so the dialog is shown and waits for the queued action.
    s.result = Mensagem(
        state, fe, [] { return false; }, kind, text, set, "ignored");
    // The returned code must also be left in the shared state.
    EXPECT_EQ(state.ResultCode, s.result);
    return s;
}

// The first letter decides in either case: d gives the debug caption in orange and e the error
// caption; an empty kind, a leading space or a non-ASCII first letter give the plain caption.
TEST(MessageDialog, KindGivesCaptionAndColour) {
    struct Case {
        const char* kind;
        const char* caption;
        Rgb color;
    } cases[] = {
        {"d", "# MODO DEBUG #", kDebugOrange},
        {"debug", "# MODO DEBUG #", kDebugOrange},
        {"D", "# MODO DEBUG #", kDebugOrange},
        {"Erro", "ERRO", kWhite},
        {"e", "ERRO", kWhite},
        {"a", "Mensagem de diálogo", kWhite},
        {"", "Mensagem de diálogo", kWhite},
        {"éxito", "Mensagem de diálogo", kWhite},
        {" d", "Mensagem de diálogo", kWhite},
    };
    for (const auto& c : cases) {
        Shown s = show(c.kind, "Texto", "OK");
        EXPECT_EQ(s.caption, c.caption) << c.kind;
        EXPECT_EQ(s.color, c.color) << c.kind;
    }
}

// The set must be exactly OK, SN or SNC in any letter case; a space, a separator or an extra
// letter leaves the dialog with no buttons at all.
TEST(MessageDialog, ButtonSetChoosesTheRowInEitherCase) {
    struct Case {
        const char* set;
        const char* buttons;
    } cases[] = {
        {"OK", "OK"},
        {"ok", "OK"},
        {"sn", "&Sim,&Não"},
        {"SN", "&Sim,&Não"},
        {"SNC", "&Sim,&Não,&Cancela"},
        {"snc", "&Sim,&Não,&Cancela"},
        {" OK", ""},
        {"S/N", ""},
        {"", ""},
        {"OKK", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(show("a", "Texto", c.set).buttons, c.buttons) << c.set;
}

// The memo takes 30 per row, and one or two rows both give 60: five rows give 150, the panel 20
// more (170) and the outer frame 75 more (225); 100 characters at 46 a row make 3 rows, so 90.
TEST(MessageDialog, HeightsFollowTheRowsOfTheText) {
    const std::string long_line(100, 'x'); // 46 characters fit a row: 3 rows
    struct Case {
        std::string text;
        int memo, panel3, outer;
    } cases[] = {
        {"Uma linha", 60, 80, 135},
        {"Linha 1\r\nLinha 2", 60, 80, 135},
        {"1\r\n2\r\n3\r\n4\r\n5", 150, 170, 225},
        {long_line, 90, 110, 165},
        {"a\nb\rc", 60, 80, 135}, // a lone LF or CR breaks no row
    };
    for (const auto& c : cases) {
        Shown s = show("a", c.text, "OK");
        EXPECT_EQ(s.memo_height, c.memo) << c.text;
        EXPECT_EQ(s.panel3_height, c.panel3) << c.text;
        EXPECT_EQ(s.outer_height, c.outer) << c.text;
    }
}

TEST(MessageDialog, CentredForTheDesignedSizeOnly) {
    // Designed outer size 368 x 289 with this frame; the top stays where centring put it.
    Shown s = show("a", "1\r\n2\r\n3\r\n4\r\n5", "OK", nullptr, {1024, 768, 16, 39});
    // 328 = (1024 - 368) / 2 and 239 = (768 - 289) / 2 rounded down; the height then shrinks to
    // 225 for five rows without the top moving.
    EXPECT_EQ(s.left, 328);
    EXPECT_EQ(s.top, 239);
    EXPECT_EQ(s.outer_width, 368);
    EXPECT_EQ(s.outer_height, 225);
    // A screen smaller than the dialog: halves rounded toward zero.
    Shown small = show("a", "x", "OK", nullptr, {300, 200, 16, 39});
    // (300 - 368) / 2 = -34 and (200 - 289) / 2 = -44.5, kept as -44.
    EXPECT_EQ(small.left, -34);
    EXPECT_EQ(small.top, -44);
}

// Codes are 1 for OK, 6 for Sim, 7 for Não and 2 for Cancela. A close without a button gives 2
// when the row has Cancela and 7 otherwise, even for OK or no row; Esc presses Não, and
// accelerators match in either letter case.
TEST(MessageDialog, ResultOfEachWayOfClosing) {
    using Act = std::function<void(MessageDialog&)>;
    const Act title_bar = [](MessageDialog& d) { d.close_cancelled(); };
    const Act esc = [](MessageDialog& d) { d.key_escape(); };
    const Act enter = [](MessageDialog& d) { d.key_enter(); };
    const auto click = [](size_t i) { return Act([i](MessageDialog& d) { d.press(i); }); };
    const auto key = [](char k) { return Act([k](MessageDialog& d) { d.accelerator(k); }); };
    struct Case {
        const char* set;
        Act act;
        uint16_t result;
        const char* what;
    } cases[] = {
        {"OK", title_bar, 7, "OK closed from the title bar"},
        {"SN", title_bar, 7, "SN closed from the title bar"},
        {"SNC", title_bar, 2, "SNC closed from the title bar"},
        {"XYZ", title_bar, 7, "no row, closed from the title bar"},
        {"SNC", esc, 7, "SNC and Esc presses Não, not Cancela"},
        {"SN", esc, 7, "SN and Esc"},
        {"OK", click(0), 1, "OK clicked"},
        {"SN", click(0), 6, "Sim clicked"},
        {"SN", click(1), 7, "Não clicked"},
        {"SNC", click(0), 6, "Sim clicked in SNC"},
        {"SNC", click(2), 2, "Cancela clicked"},
        {"SN", enter, 6, "Enter on the first button, Sim"},
        {"OK", enter, 1, "Enter on OK"},
        {"SNC", key('c'), 2, "accelerator C"},
        {"SNC", key('S'), 6, "accelerator S"},
        {"SN", key('n'), 7, "accelerator N"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(show("a", "Texto", c.set, c.act).result, c.result) << c.what;
}

// Three actions run in turn on the same dialog: Esc leaves an OK-only dialog open, an accelerator
// without a button changes nothing, and Enter presses OK; every queued action gets used.
TEST(MessageDialog, EscDoesNothingWithOkThenEnterPressesIt) {
    test::ScriptedFrontend fe;
    DialogState state;
    bool open_after_esc = false;
    fe.dialog_actions.push_back([](MessageDialog& d) { d.key_escape(); });
    fe.dialog_actions.push_back([&](MessageDialog& d) {
        open_after_esc = !d.closed();
        d.accelerator('C'); // no such button in this row
    });
    fe.dialog_actions.push_back([](MessageDialog& d) { d.key_enter(); });
    EXPECT_EQ(Mensagem(
                  state, fe, [] { return false; }, "a", "Texto", "OK", ""),
              1);
    EXPECT_TRUE(open_after_esc);
    EXPECT_TRUE(fe.dialog_actions.empty());
}

// One state serves two dialogs: the second, closed without a button, returns Não's 7 rather than
// the 6 the first one left.
TEST(MessageDialog, EarlierResultDoesNotLeakIntoACloseWithoutButton) {
    test::ScriptedFrontend fe;
    DialogState state;
    fe.dialog_actions.push_back([](MessageDialog& d) { d.press(0); });
    EXPECT_EQ(Mensagem(
                  state, fe, [] { return false; }, "a", "x", "SN", ""),
              6);
    fe.dialog_actions.push_back([](MessageDialog& d) { d.close_cancelled(); });
    EXPECT_EQ(Mensagem(
                  state, fe, [] { return false; }, "a", "x", "SN", ""),
              7);
}

// When the quit check answers true, the dialog closes before any action runs, with its row's
// no-button result: 7 for OK, 2 for SNC.
TEST(MessageDialog, PendingQuitClosesItAtOnceAsCancelled) {
    for (const auto& [set, result] : {std::pair{"OK", 7}, std::pair{"SNC", 2}}) {
        test::ScriptedFrontend fe;
        DialogState state;
        EXPECT_EQ(Mensagem(
                      state, fe, [] { return true; }, "a", "x", set, ""),
                  result);
        EXPECT_TRUE(fe.seen.empty()) << "a dialog closed by a pending quit is never seen";
    }
}

} // namespace
} // namespace vuz
