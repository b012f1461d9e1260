// The update check against a real HTTP site: what the check reports, and, through the
// updater window's handler, the window's texts and buttons, BaseTag, the lines left in Memo1
// and the "erro..." box, for each kind of version file and reply.
#include "check/check_site.hpp"
#include "form/updater_form.hpp"
#include "ui/scripted_frontend.hpp"
#include "version/update_check.hpp"
#include "window/window_application.hpp"

#include <gtest/gtest.h>

namespace vuz {
namespace {

using version::kNewerVersionText;
using version::kUpToDateText;

// The box each failed check shows, built with the title that CheckRun sets. Tests compare the
// whole list of shown boxes, so one entry means exactly one failure was shown.
const std::string kErroBox = std::string("box Message ") + kApplicationTitle + ": erro...";

// w and ctx are references into form, which is declared before them and so is built first. The
// form starts from default Settings.
struct CheckRun {
    test::ScriptedFrontend fe;
    WindowApplication app{fe};
    Tfrmproutupdate form{app, Settings{}, {}, "VUZure_zidarivozi.exe"};
    UpdaterWindow& w = form.window();
    RunContext& ctx = form.context();
    CheckRun(const std::string& url, int32_t local) {
        app.SetTitle(kApplicationTitle);
        ctx.VersionUrl = url;
        ctx.LocalVersion = local;
        // "ANTES" is a marker: a failed check must leave BaseTag untouched, so failure cases
        // expect "ANTES" back.
        ctx.BaseTag = "ANTES";
    }
    void click() { form.BitBtn2Click(); }
    // Joins the memo's lines with "|" so a whole memo compares as one string. An empty memo yields
    // "".
    std::string memo() const {
        std::string s;
        for (const auto& l : w.Memo1.lines().Lines())
            s += (s.empty() ? "" : "|") + l;
        return s;
    }
};

// label2 is the expected Label2 text and is empty for a failed check. atualizar and verificar are
// the expected enabled states of BitBtn1 and BitBtn2.
struct Case {
    const char* what;
    std::string path; // below the site; the file v.ini holds `body`
    std::string body;
    int32_t local;
    std::string label2; // empty: the warning stays
    bool atualizar, verificar;
    std::string base_tag, memo;
};

// Hexadecimal numbers are expected to parse: $3EE and 0x3ee are both 3*256+14*16+14 = 1006, which
// is newer than 1005 and equal to 1006. The overflow case uses 2147483648, one above the int32
// maximum, and must fail.
TEST(UpdateCheck, OutcomeForEachVersionFile) {
    test::CheckSite site;
    const std::string W; // the warning stays
    // With nothing installed (local 0), only a positive published number counts as newer. The tag
    // is the second line, trimmed, with only a to z upper-cased, while the memo keeps the lines
    // raw. A number line with a trailing blank or dots fails, and so does a body whose line ends
    // are LF or CR alone. With CRLF, the lines after the first still reach the memo. A leading
    // byte-order mark is skipped, and a newline in the requested name must fail.
    const Case cases[] = {
        {"newer", "v.ini", "1006\r\nBASE/2020\r\nnota", 1005, kNewerVersionText, true, false,
         "BASE/2020", "BASE/2020|nota"},
        {"same", "v.ini", "1005\r\nBASE/2020\r\nnota", 1005, kUpToDateText, false, false,
         "BASE/2020", "BASE/2020|nota"},
        {"installed is newer", "v.ini", "1005\r\nB", 1006, kUpToDateText, false, false, "B", "B"},
        {"not installed, 1 published", "v.ini", "1\r\n", 0, kNewerVersionText, true, false, "", ""},
        {"not installed, 0 published", "v.ini", "0\r\n", 0, kUpToDateText, false, false, "", ""},
        {"not installed, negative", "v.ini", "-5\r\n", 0, kUpToDateText, false, false, "", ""},
        {"tag trimmed and upper-cased", "v.ini", "1006\r\n \tbase/2020  ", 1005, kNewerVersionText,
         true, false, "BASE/2020", " \tbase/2020  "},
        {"only a to z upper-cased", "v.ini", "1006\r\na\xE7\xE3o", 1005, kNewerVersionText, true,
         false, "AçãO", "ação"},
        {"one line", "v.ini", "1006", 1005, kNewerVersionText, true, false, "", ""},
        {"leading blanks", "v.ini", "  1006\r\nB", 1005, kNewerVersionText, true, false, "B", "B"},
        {"hexadecimal $3EE", "v.ini", "$3EE\r\nB", 1005, kNewerVersionText, true, false, "B", "B"},
        {"hexadecimal 0x3ee", "v.ini", "0x3ee\r\nB", 1006, kUpToDateText, false, false, "B", "B"},
        {"empty body", "v.ini", "", 1005, W, false, true, "ANTES", ""},
        {"trailing blank", "v.ini", "1006 \r\nB\r\nnota", 1005, W, false, true, "ANTES", "B|nota"},
        {"dotted version", "v.ini", "1.0.0.6\r\nB", 1005, W, false, true, "ANTES", "B"},
        {"overflow", "v.ini", "2147483648\r\nB", 1005, W, false, true, "ANTES", "B"},
        {"LF line ends", "v.ini", "1006\nB\nnota", 1005, W, false, true, "ANTES", ""},
        {"CR line ends", "v.ini", "1006\rB\rnota", 1005, W, false, true, "ANTES", ""},
        {"404", "missing.ini", "", 1005, W, false, true, "ANTES", ""},
        {"redirect", "_fault/redirect?to=/{p}v.ini", "1006\r\nB", 1005, W, false, true, "ANTES",
         ""},
        {"server error", "_fault/status/500", "", 1005, W, false, true, "ANTES", ""},
        {"byte-order mark", "v.ini",
         "\xEF\xBB\xBF"
         "1006\r\nBASE/2020",
         1005, kNewerVersionText, true, false, "BASE/2020", "BASE/2020"},
        {"line feed in the name", "v.ini\nX-Injected: 1", "1006\r\nB", 1005, W, false, true,
         "ANTES", ""},
    };
    for (const Case& c : cases) {
        site.put("v.ini", c.body);
        // Fault routes live at the server root and take this site's folder through {p}. Every
        // other path lies below this site.
        CheckRun run(c.path.starts_with("_fault/") ? site.url(c.path) : site.base() + c.path,
                     c.local);
        run.click();
        // An empty label2 marks a failure: Label2 keeps kWarningCaption, only BitBtn2 is enabled
        // again, and exactly one erro box is shown.
        const bool failed = c.label2.empty();
        EXPECT_EQ(run.w.Label2.text(), failed ? std::string(kWarningCaption) : c.label2) << c.what;
        EXPECT_EQ(run.w.BitBtn1.enabled(), c.atualizar) << c.what;
        EXPECT_EQ(run.w.BitBtn2.enabled(), c.verificar) << c.what;
        EXPECT_EQ(run.ctx.BaseTag, c.base_tag) << c.what;
        EXPECT_EQ(run.memo(), c.memo) << c.what;
        EXPECT_TRUE(run.w.Memo1.visible()) << c.what;
        EXPECT_EQ(run.fe.seen,
                  failed ? std::vector<std::string>{kErroBox} : std::vector<std::string>{})
            << c.what;
        // Label2 stays blue in every case because CheckRun never sets BlankPos; the red case is
        // tested separately.
        EXPECT_EQ(run.w.Label2.font_color(), Color::Blue) << c.what;
    }
}

// What the check reports, with no window: the body, then the comparison or the failure.
struct RecordedCheck : version::CheckEvents {
    std::vector<std::string> events;
    void version_file_received(const std::string& body) override {
        events.push_back("body " + body);
    }
    void version_compared(int32_t published, bool newer) override {
        events.push_back("published " + std::to_string(published) + (newer ? " newer" : " same"));
    }
    void check_failed() override { events.push_back("failed"); }
};

// The body is reported before any comparison, and a 404 reports only the failure. A successful
// one-line body, as in "same", sets BaseTag to empty, while each failure keeps ANTES.
TEST(UpdateCheck, ReportsTheBodyThenTheComparisonOrTheFailure) {
    test::CheckSite site;
    const struct {
        const char* what;
        std::string path, body;
        std::vector<std::string> events;
        std::string base_tag;
        int32_t published;
    } cases[] = {
        {"newer",
         "v.ini",
         "1006\r\n base/2020\r\nnota",
         {"body 1006\r\n base/2020\r\nnota", "published 1006 newer"},
         "BASE/2020",
         1006},
        {"same", "v.ini", "1005", {"body 1005", "published 1005 same"}, "", 1005},
        {"no number", "v.ini", "1.0.0.6\r\nB", {"body 1.0.0.6\r\nB", "failed"}, "ANTES", 0},
        {"LF line ends", "v.ini", "1006\nB", {"body 1006\nB", "failed"}, "ANTES", 0},
        {"404", "missing.ini", "", {"failed"}, "ANTES", 0},
    };
    for (const auto& c : cases) {
        site.put("v.ini", c.body);
        RunContext ctx;
        ctx.VersionUrl = site.base() + c.path;
        ctx.LocalVersion = 1005;
        ctx.BaseTag = "ANTES";
        RecordedCheck recorded;
        version::check_published_version(
            ctx, Settings{}, [] {}, recorded);
        EXPECT_EQ(recorded.events, c.events) << c.what;
        EXPECT_EQ(ctx.BaseTag, c.base_tag) << c.what;
        EXPECT_EQ(ctx.PublishedVersion, c.published) << c.what;
    }
}

TEST(UpdateCheck, FolderWithBlankTurnsTheWarningRedWhateverTheOutcome) {
    test::CheckSite site;
    site.put("v.ini", "1006\r\nB");
    for (const char* path : {"v.ini", "missing.ini"}) {
        CheckRun run(site.base() + path, 1005);
        // With BlankPos set, Label2 must turn red after a success and after a failed fetch alike.
        run.ctx.BlankPos = 16;
        run.click();
        EXPECT_EQ(run.w.Label2.font_color(), Color::Red) << path;
    }
}

// The first body fails on its trailing blank yet fills the memo from its second line on. The retry
// must replace those lines rather than add to them, and must show no second box.
TEST(UpdateCheck, RetryAfterAFailedBodyReadsOnlyTheNewBody) {
    test::CheckSite site;
    site.put("v.ini", "1006 \r\nBASE/1\r\nnota antiga");
    CheckRun run(site.base() + "v.ini", 1005);
    run.click();
    EXPECT_EQ(run.fe.seen, std::vector<std::string>{kErroBox});
    EXPECT_EQ(run.memo(), "BASE/1|nota antiga");

    site.put("v.ini", "1006\r\nBASE/2\r\nnota nova");
    run.click();
    EXPECT_EQ(run.w.Label2.text(), kNewerVersionText);
    EXPECT_TRUE(run.w.BitBtn1.enabled());
    EXPECT_EQ(run.ctx.BaseTag, "BASE/2");
    EXPECT_EQ(run.memo(), "BASE/2|nota nova");
    EXPECT_EQ(run.fe.seen, std::vector<std::string>{kErroBox});
}

// After the body "x" fails, the memo holds A|B|C. The failed fetch that follows is expected to
// drop only the first of those lines, leaving B|C, with one box for each failure.
TEST(UpdateCheck, FailedFetchAfterAFailedBodyKeepsTheOldLinesButOne) {
    test::CheckSite site;
    site.put("v.ini", "x\r\nA\r\nB\r\nC");
    CheckRun run(site.base() + "v.ini", 1005);
    run.click();
    EXPECT_EQ(run.memo(), "A|B|C");
    run.ctx.VersionUrl = site.base() + "missing.ini";
    run.click();
    EXPECT_EQ(run.memo(), "B|C");
    // The extra parentheses keep the comma inside the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(run.fe.seen, (std::vector<std::string>{kErroBox, kErroBox}));
}

TEST(UpdateCheck, WindowKeepsProcessingInputWhileTheFetchWaits) {
    test::CheckSite site;
    // The slow route delivers this body gradually, and the 120 padding bytes lengthen what it has
    // to send while input is handled.
    site.put("v.ini", std::string("1006\r\nBASE/2020\r\n") + std::string(120, 'n'));
    // shown is handed to the frontend as the visible main window, apart from the form's own
    // window. input ends the application on a press or a window close.
    UpdaterWindow shown;
    CheckRun run(site.url("_fault/slow/400/{p}v.ini"), 1005);
    // The window is up; "Fechar" is pressed while the body trickles in.
    struct Input : WindowInput {
        WindowApplication& app;
        explicit Input(WindowApplication& a) : app(a) {}
        void press(Control&) override { app.Terminate(); }
        void key_enter() override {}
        void key_escape() override {}
        void focus(Control&) override {}
        void close_window() override { app.Terminate(); }
    } input(run.app);
    run.fe.show_main_window(shown, input);
    // The queued action runs while the fetch waits and presses bfechar. The test then needs at
    // least one pump, the action used up, the application terminated, and the check still finished
    // with the newer-version text.
    run.fe.actions.push_back([](WindowInput& in, UpdaterWindow& w) { in.press(w.bfechar); });
    run.click();
    EXPECT_GT(run.fe.pumps, 0);
    EXPECT_TRUE(run.fe.actions.empty());
    EXPECT_TRUE(run.app.Terminated());
    // The check itself ran to its end.
    EXPECT_EQ(run.w.Label2.text(), kNewerVersionText);
}

TEST(UpdateCheck, AfterTheEndRequestTheFailureBoxNeverWaitsHoweverLongTheFetchTook) {
    // The self-check found the updater outdated and requested the end before the window's
    // check ran. A fetch that fails at once and one that fails after several pump slices
    // end alike: no "erro..." box waits for OK, and the loop will end on the request.
    test::CheckSite site;
    struct Case {
        const char* what;
        std::string path;
        bool pumped;
    } cases[] = {
        {"fast failure", "_fault/status/500", false},
        {"slow failure", "_fault/wait/900/500", true},
    };
    for (const auto& c : cases) {
        CheckRun run(site.url(c.path), 1005);
        // Terminate before the click stands for the self-check's end request. No failure box may
        // then be shown, whether the fetch fails at once or after pumping.
        run.app.Terminate();
        run.click();
        EXPECT_EQ(run.fe.seen, std::vector<std::string>{}) << c.what;
        // The fast 500 is expected to need no pump slice and the slow one at least one, so both
        // paths are covered.
        EXPECT_EQ(run.fe.pumps > 0, c.pumped) << c.what;
        EXPECT_TRUE(run.app.Terminated()) << c.what;
        // Even after the end request, the buttons take the usual failure state: verify enabled,
        // update disabled.
        EXPECT_TRUE(run.w.BitBtn2.enabled()) << c.what;
        EXPECT_FALSE(run.w.BitBtn1.enabled()) << c.what;
    }
}

} // namespace
} // namespace vuz
