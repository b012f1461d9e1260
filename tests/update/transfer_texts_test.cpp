// What the window shows of the FTP connection: status texts, gauge, end-of-transfer texts.
#include "update/grouped_number.hpp"
#include "update/package_download.hpp"
#include "update/update_run.hpp"

#include <cstdlib>
#include <gtest/gtest.h>

namespace vuz::update {
namespace {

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
        UpdaterWindow w;
        ftpupdateStatus(w, c.state, "library text");
        EXPECT_EQ(w.StatusBar1.text(), c.text) << c.state;
        EXPECT_EQ(w.Gauge1.progress(), 0) << c.state;
    }
}

TEST(FtpStatusTexts, DisconnectedFillsTheGauge) {
    UpdaterWindow w;
    ftpupdateStatus(w, net::hsDisconnected, "whatever");
    EXPECT_EQ(w.StatusBar1.text(), "Desconectado!");
    EXPECT_EQ(w.Gauge1.progress(), 100);
}

TEST(GroupedNumber, GroupsByThreesWithTheSeparator) {
    struct Case {
        uint64_t n;
        const char* sep;
        const char* text;
    } cases[] = {
        {0, ".", "0"},
        {999, ".", "999"},
        {1000, ".", "1.000"},
        {4882, ".", "4.882"},
        {4194303, ".", "4.194.303"},
        {1234567, ",", "1,234,567"},
        {1234567, "", "1234567"},
        {1000, "\u202f", "1\u202f000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(group_thousands(c.n, c.sep), c.text) << c.n;
    EXPECT_EQ(transferred_text(5000000, "."), "Transferidos: 4.882 Kb");
    EXPECT_EQ(transferred_text(1023, "."), "Transferidos: 0 Kb");
}

TEST(FtpWorkEnd, ShowsDirectionAndTheReportedSize) {
    UpdaterWindow w;
    ftpupdateWorkEnd(w, net::WorkMode::Read);
    EXPECT_EQ(w.lblstatus.text(), "Download!!");
    EXPECT_EQ(w.lblcontador.text(), "Transferidos: 0 Kb");
    ftpupdateWorkEnd(w, net::WorkMode::Write);
    EXPECT_EQ(w.lblstatus.text(), "Upload!!");
}

TEST(FtpWorkEnd, UnknownSizeLeavesTheCountToTheDownload) {
    UpdaterWindow w;
    ftpupdateWorkEnd(w, net::WorkMode::Read);
    w.BytesToTransfer = kUnknownPackageSize;
    ftpupdateWorkEnd(w, net::WorkMode::Read);
    EXPECT_EQ(w.lblcontador.text(), "Transferidos: 0 Kb");
}

#ifndef _WIN32
// The separator is the user's locale's, taken from the environment.
TEST(FtpWorkEnd, BrazilianLocaleGroupsWithADot) {
    ::setenv("LC_ALL", "pt_BR.UTF-8", 1);
    UpdaterWindow w;
    w.BytesToTransfer = 5000000;
    ftpupdateWorkEnd(w, net::WorkMode::Read);
    EXPECT_EQ(w.lblcontador.text(), "Transferidos: 4.882 Kb");
    ::setenv("LC_ALL", "C", 1);
    ftpupdateWorkEnd(w, net::WorkMode::Read);
    EXPECT_EQ(w.lblcontador.text(), "Transferidos: 4882 Kb");
}
#endif

TEST(PackageDestination, ExtensionBecomesTmp) {
    struct Case {
        const char* package;
        const char* downloaded;
    } cases[] = {{"VOG.tmp", "VOG.tmp"},
                 {"VOG.exe", "VOG.tmp"},
                 {"VOG", "VOG.tmp"},
                 {"VOG.x.zip", "VOG.x.tmp"},
                 {"VOG.TMP", "VOG.tmp"}};
    for (const auto& c : cases)
        EXPECT_EQ(downloaded_package_name(c.package), c.downloaded);
}

} // namespace
} // namespace vuz::update
