// What the updater window shows of the update run's reports: the FTP session's status texts,
// the gauge and the transfer count, the run's start, the boxes and the hidden memos.
#include "form/updater_form.hpp"
#include "ui/scripted_frontend.hpp"

#include <cstdlib>
#include <gtest/gtest.h>

namespace vuz {
namespace {

// The form as the program creates it, before its creation handler: nothing is fetched.
struct Presenter {
    test::ScriptedFrontend fe;
    WindowApplication app{fe};
    Tfrmproutupdate form{app, Settings{}, {}, "VUZure_zidarivozi.exe"};
    UpdaterWindow& w = form.window();
    update::UpdateEvents& events = form;

    Presenter() { app.SetTitle(kApplicationTitle); }
};

TEST(FtpStatusTexts, EachStateShowsItsText) {
    struct Case {
        int state;
        const char* text;
    } cases[] = {
        {0, "Resolvendo.."},    {1, "Conectando.."}, {2, "Conectado ao Servidor FTP! Aguarde.."},
        {3, "Desconectando.."}, {5, "library text"}, {6, "Transferindo.."},
        {7, "Lendo..."},        {8, "Abortado!"},    {9, "library text"},
        {42, "library text"},
    };
    for (const auto& c : cases) {
        Presenter p;
        p.form.ftpupdateStatus(c.state, "library text");
        EXPECT_EQ(p.w.StatusBar1.text(), c.text) << c.state;
        EXPECT_EQ(p.w.Gauge1.progress(), 0) << c.state;
    }
}

TEST(FtpStatusTexts, DisconnectedFillsTheGauge) {
    Presenter p;
    p.events.status(net::hsDisconnected, "whatever");
    EXPECT_EQ(p.w.StatusBar1.text(), "Desconectado!");
    EXPECT_EQ(p.w.Gauge1.progress(), 100);
}

TEST(FtpWorkEnd, ShowsDirectionAndTheReportedSize) {
    Presenter p;
    p.form.ftpupdateWorkEnd(net::WorkMode::Read);
    EXPECT_EQ(p.w.lblstatus.text(), "Download!!");
    EXPECT_EQ(p.w.lblcontador.text(), "Transferidos: 0 Kb");
    p.form.ftpupdateWorkEnd(net::WorkMode::Write);
    EXPECT_EQ(p.w.lblstatus.text(), "Upload!!");
}

TEST(FtpWorkEnd, UnknownSizeLeavesTheCountToTheDownload) {
    Presenter p;
    p.events.transfer_ended(net::WorkMode::Read);
    p.events.transfer_size(update::kUnknownPackageSize);
    EXPECT_EQ(p.w.BytesToTransfer, update::kUnknownPackageSize);
    p.events.transfer_ended(net::WorkMode::Read);
    EXPECT_EQ(p.w.lblcontador.text(), "Transferidos: 0 Kb");
}

#ifndef _WIN32
// The separator is the user's locale's, taken from the environment.
TEST(FtpWorkEnd, BrazilianLocaleGroupsWithADot) {
    ::setenv("LC_ALL", "pt_BR.UTF-8", 1);
    Presenter p;
    p.events.transfer_size(5000000);
    p.form.ftpupdateWorkEnd(net::WorkMode::Read);
    EXPECT_EQ(p.w.lblcontador.text(), "Transferidos: 4.882 Kb");
    p.events.bytes_written(5000000); // a package of unknown size, once it stopped arriving
    EXPECT_EQ(p.w.lblcontador.text(), "Transferidos: 4.882 Kb");
    ::setenv("LC_ALL", "C", 1);
    p.form.ftpupdateWorkEnd(net::WorkMode::Read);
    EXPECT_EQ(p.w.lblcontador.text(), "Transferidos: 4882 Kb");
}
#endif

// While a package arrives the count follows it; the gauge shows the share of the announced
// size, only when it changes, never past 100, and not at all without a size.
TEST(FtpWork, GaugeShowsOnlyChangesOfTheShare) {
    Presenter p;
    std::vector<int> gauge;
    std::vector<std::string> counter;
    p.w.listener = [&](const Control& c) {
        if (&c == &p.w.Gauge1)
            gauge.push_back(c.progress());
        if (&c == &p.w.lblcontador)
            counter.push_back(c.text());
    };
    p.events.transfer_size(200'000);
    for (int64_t received : {0, 1'000, 2'000, 50'000, 100'000, 100'500, 200'000, 250'000})
        p.events.transfer_progress(received);
    EXPECT_EQ(gauge, (std::vector<int>{1, 25, 50, 100}));
    EXPECT_EQ(counter.back(), "Transferidos: 244 Kb");

    gauge.clear();
    p.events.transfer_size(update::kUnknownPackageSize);
    p.events.transfer_progress(10);
    p.events.transfer_size(0);
    p.events.transfer_progress(20);
    EXPECT_TRUE(gauge.empty());
}

TEST(RunStart, DisablesAtualizarHidesTheListingAndAsksToWait) {
    Presenter p;
    p.w.BitBtn1.set_enabled(true);
    p.events.listing({"-rw-r--r-- 1 ftp ftp 1000 VOG.tmp"});
    p.events.run_started();
    EXPECT_FALSE(p.w.BitBtn1.enabled());
    EXPECT_FALSE(p.w.Memo1.visible());
    EXPECT_EQ(p.w.Label2.text(), "Por favor Aguarde o processo terminar...");
    EXPECT_EQ(p.w.Memo1.lines().Lines(),
              std::vector<std::string>{"-rw-r--r-- 1 ftp ftp 1000 VOG.tmp"});
}

TEST(DatabaseReports, UnreachableDatabaseShowsTheAttentionBoxAndEndsTheProgram) {
    Presenter p;
    p.events.database_unreachable("sem banco");
    EXPECT_EQ(p.fe.seen, std::vector<std::string>{"box Attention Atenção: sem banco"});
    EXPECT_TRUE(p.app.QuitPending());
}

TEST(DatabaseReports, MessageShowsThePlainBox) {
    Presenter p;
    p.events.message("erro... CONTATE X");
    EXPECT_EQ(p.fe.seen, std::vector<std::string>{std::string("box Message ") + kApplicationTitle +
                                                  ": erro... CONTATE X"});
}

// The hidden memos hold what the database step works on: the version file appended to what
// the check left, then the script alone, and the block being run.
TEST(DatabaseReports, HiddenMemosHoldTheScriptAndTheBlock) {
    Presenter p;
    p.w.MemoVersaoSite.add_line("1006\r\nBASE/0002");
    p.events.version_file("1.0.0.5\r\n");
    EXPECT_EQ(p.w.MemoVersaoSite.lines().Lines(),
              (std::vector<std::string>{"1006", "BASE/0002", "1.0.0.5", ""}));
    p.events.script({});
    EXPECT_TRUE(p.w.MemoVersaoSite.lines().Lines().empty());
    p.events.script({"update t set a = 1", "", "FIM"});
    EXPECT_EQ(p.w.MemoVersaoSite.lines().Lines(),
              (std::vector<std::string>{"update t set a = 1", "", "FIM"}));
    EXPECT_EQ(p.w.Memo2.lines().Lines(), std::vector<std::string>{""});
    p.events.block({"UPDATE T SET A = 1", ""});
    EXPECT_EQ(p.w.Memo2.lines().Lines(), (std::vector<std::string>{"UPDATE T SET A = 1", ""}));
    p.events.block({});
    EXPECT_TRUE(p.w.Memo2.lines().Lines().empty());
}

} // namespace
} // namespace vuz
