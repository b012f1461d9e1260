// The updater's self-check against a real HTTP site: when the dialog comes, what it says,
// the end request, and the silence of every failure.
#include "check/check_site.hpp"
#include "ui/scripted_frontend.hpp"
#include "window/window_application.hpp"
#include "version/self_check.hpp"

#include <gtest/gtest.h>

namespace vuz {
namespace {

// Each case builds a fresh run, so no dialog, quit request or memo line carries over from the case
// before. fe is declared before app because app's initializer takes it by reference, and members
// are initialized in declaration order.
struct SelfCheckRun {
    test::ScriptedFrontend fe;
    WindowApplication app{fe};
    UpdaterWindow w;
    Settings settings;
    explicit SelfCheckRun(const std::string& site) {
        app.SetTitle(kApplicationTitle);
        settings.UpdateSite = site;
        settings.SupportAddress = "WWW.Exemplo.com.br/Suporte";
    }
    // The lambda keeps its own copy of own_version and supplies it to the check as the program's
    // own version. An empty string is the case the test calls unreadable.
    void run(const std::string& own_version) {
        version::verificaatualizador(w, settings, app, [own_version] { return own_version; });
    }
};

// The one dialog text a newer updater should bring. It quotes the SupportAddress set in
// SelfCheckRun, so the two must change together.
const std::string kMessage =
    "dialog Mensagem de diálogo: Nova Versão VURuderevorod disponível, Baixe em "
    "WWW.Exemplo.com.br/Suporte clique em suporte, faça o download da versão atual do "
    "VUZure_zidarivozi e salve na pasta do programa que esta sendo atualizado ou se preferir "
    "entre em contato com o suporte.";

TEST(SelfCheck, MessageAndEndRequestOnlyWhenANewerUpdaterIsPublished) {
    test::CheckSite site;
    struct Case {
        const char* what;
        std::string body; // of vVURuderevorod.ini; null-free
        std::string own;
        bool message;
    } cases[] = {
        {"newer", "1006\r\nqualquer coisa", "1.0.0.5", true},
        {"equal", "1005\r\n", "1.0.0.5", false},
        {"older", "1004\r\n", "1.0.0.5", false},
        {"trailing blank", "1006 \r\n", "1.0.0.5", false},
        {"dotted", "1.0.0.6\r\n", "1.0.0.5", false},
        {"empty body", "", "1.0.0.5", false},
        {"hexadecimal", "$3EE\r\n", "1.0.0.5", true},
        {"one line without line end", "1006", "1.0.0.5", true},
        {"LF line ends", "1006\nnota", "1.0.0.5", false},
        {"own version unreadable", "1006\r\n", "", false},
        {"1.0.0.10 published against 1.0.0.5", "10010\r\n", "1.0.0.5", true},
        {"1.0.1.0 published against 1.0.0.10", "1010\r\n", "1.0.0.10", false},
    };
    for (const auto& c : cases) {
        site.put("vVURuderevorod.ini", c.body);
        SelfCheckRun r(site.base());
        r.run(c.own);
        EXPECT_EQ(r.fe.seen,
                  c.message ? std::vector<std::string>{kMessage} : std::vector<std::string>{})
            << c.what;
        if (c.message) {
            EXPECT_EQ(r.fe.dialog_buttons, std::vector<std::string>{"OK"}) << c.what;
        }
        EXPECT_EQ(r.app.QuitPending(), c.message) << c.what;
        // The memo's Line(1) must hold the body up to its first CRLF. When there is no CRLF, find
        // gives npos and substr keeps the whole body, as in the LF and one-line cases.
        EXPECT_EQ(r.w.MemoVersaoSite.lines().Line(1), c.body.substr(0, c.body.find("\r\n")))
            << c.what;
    }
}

TEST(SelfCheck, DialogClosedFromItsTitleBarStillEndsTheProgram) {
    test::CheckSite site;
    site.put("vVURuderevorod.ini", "1006\r\n");
    SelfCheckRun r(site.base());
    r.fe.dialog_actions.push_back([](MessageDialog& d) { d.close_cancelled(); });
    r.run("1.0.0.5");
    EXPECT_EQ(r.fe.seen, std::vector<std::string>{kMessage});
    EXPECT_TRUE(r.app.QuitPending());
}

TEST(SelfCheck, FailedFetchesAreSilentAndLeaveTheBufferEmpty) {
    test::CheckSite site;
    site.put("v.ini", "1006\r\n");
    // The redirect base ends in "&x=", so the appended file name falls into an unused query
    // parameter while the redirect itself points at v.ini, which exists. The check must still
    // fail. The third base points at port 1 of the local host, a fetch that is also expected to
    // fail.
    for (const std::string& base :
         {site.base() + "missing/", site.url("_fault/redirect?to=/{p}v.ini&x="),
          std::string("http://127.0.0.1:1/")}) {
        SelfCheckRun r(base);
        r.run("1.0.0.5");
        EXPECT_TRUE(r.fe.seen.empty()) << base;
        EXPECT_FALSE(r.app.QuitPending()) << base;
        EXPECT_EQ(r.w.MemoVersaoSite.lines().Count(), 0u) << base;
    }
}

} // namespace
} // namespace vuz
