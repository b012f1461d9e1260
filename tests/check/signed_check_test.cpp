// The update check and the self-check with ReleaseKeys set, against a real HTTP site (under
// Wine: verified with BCrypt): a version file counts only when its signature verifies, and the
// update log names every refused file and the reason.
#include "check/check_site.hpp"
#include "form/updater_form.hpp"
#include "log/update_log.hpp"
#include "release/signing_fixtures.hpp"
#include "ui/scripted_frontend.hpp"
#include "version/self_check.hpp"
#include "version/update_check.hpp"
#include "window/window_application.hpp"

#include <gtest/gtest.h>
#include <optional>

namespace vuz {
namespace {

using test::signing_fixture_text;

// Keeps just the two facts the signed update check asserts: the published number, if a comparison
// happened, and whether the check failed.
struct Outcome : version::CheckEvents {
    std::optional<int32_t> published;
    bool failed = false;
    void version_file_received(const std::string&) override {}
    void version_compared(int32_t n, bool) override { published = n; }
    void check_failed() override { failed = true; }
};

// The lines this test added to the update log.
class LogCapture {
  public:
    // Each LogCapture opens the update log in its own temporary folder and closes it on
    // destruction. Every case therefore reads only the lines its own check wrote.
    LogCapture() { log::open((dir_.path() / "log.txt").string(), {}); }
    ~LogCapture() { log::close(); }
    std::string text() const { return test::read_file(dir_.path() / "log.txt"); }

  private:
    test::TempDir dir_;
};

struct SignedCase {
    const char* what;
    std::string keys;
    std::string body;                     // published as the version file
    std::optional<std::string> signature; // its .sig; none: not published
    std::string log;                      // a line the log holds; for a refusal, its reason
};

// Builds the shared cases for any version file from fixture texts: keys a and b, the file itself,
// and its signatures by each key, read from the file name plus ".sig-a" and ".sig-b".
std::vector<SignedCase> cases_for(const std::string& file) {
    const std::string a = signing_fixture_text("key-a.b64");
    const std::string b = signing_fixture_text("key-b.b64");
    const std::string body = signing_fixture_text(file);
    std::string tampered = body;
    // Flipping the low bit of the second byte changes exactly one byte of the body, so the key-a
    // signature must no longer verify. The body needs at least two bytes.
    tampered[1] ^= 0x01;
    const std::string refused = "Arquivo " + file + " recusado: a assinatura " + file +
                                ".sig não confere com nenhuma chave de ReleaseKeys";
    return {
        {"signed by the key", a, body, signing_fixture_text(file + ".sig-a"),
         "Assinatura conferida: " + file},
        {"rotation: the second key signed", a + "," + b, body,
         signing_fixture_text(file + ".sig-b"), "Assinatura conferida: " + file},
        {"no ReleaseKeys, no signature", "", body, std::nullopt, ""},
        {"one byte changed", a, tampered, signing_fixture_text(file + ".sig-a"), refused},
        {"signed by another key", a, body, signing_fixture_text(file + ".sig-b"), refused},
        {"no signature", a, body, std::nullopt,
         "Arquivo " + file + " recusado: a assinatura " + file +
             ".sig não foi encontrada (HTTP/1.1 404 Not Found)"},
        {"an empty signature", a, body, std::string(),
         "Arquivo " + file + " recusado: a assinatura " + file + ".sig está vazia"},
        {"base64 garbage in ReleaseKeys", "MFkw!", body, signing_fixture_text(file + ".sig-a"),
         "ReleaseKeys: a chave 1 não está em base64"},
    };
}

TEST(SignedUpdateCheck, VersionFileCountsOnlyWhenItsSignatureVerifies) {
    test::CheckSite site;
    auto cases = cases_for("vVUZure.ini");
    // Only the update check gets this case: a key-a signature that the fixture file names as made
    // for vOutro.ini. The file must be refused even though its bytes are unchanged.
    cases.push_back({"valid, but for another file's name", signing_fixture_text("key-a.b64"),
                     signing_fixture_text("vVUZure.ini"),
                     signing_fixture_text("vVUZure.ini.sig-a-as-vOutro.ini"),
                     "Arquivo vVUZure.ini recusado: a assinatura vVUZure.ini.sig não confere"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        site.put("vVUZure.ini", c.body);
        // The previous case's .sig is removed first, so a case without a signature really
        // publishes none. The error_code overload lets the removal pass when the file is not
        // there.
        site.remove("vVUZure.ini.sig");
        if (c.signature)
            site.put("vVUZure.ini.sig", *c.signature);
        Settings settings;
        settings.UpdateSite = site.base();
        settings.ReleaseKeys = c.keys;
        RunContext ctx;
        ctx.VersionUrl = site.base() + "vVUZure.ini";
        // An accepted fixture file is expected to yield 1006, one above this LocalVersion, and the
        // base tag BASE/0002.
        ctx.LocalVersion = 1005;
        Outcome outcome;
        LogCapture log;
        version::check_published_version(
            ctx, settings, [] {}, outcome);
        // A case counts as accepted when it expects no log line or a verified-signature line.
        // Every other expected line is a refusal reason, and the log must hold it after the
        // update-check failure prefix.
        const bool accepted = c.log.empty() || c.log.starts_with("Assinatura conferida");
        EXPECT_EQ(outcome.failed, !accepted);
        EXPECT_EQ(ctx.PublishedVersion, accepted ? 1006 : 0);
        EXPECT_EQ(ctx.BaseTag, accepted ? "BASE/0002" : "");
        if (!c.log.empty()) {
            EXPECT_NE(log.text().find(accepted ? c.log : "Verificação de versão falhou: " + c.log),
                      std::string::npos)
                << log.text();
        }
    }
}

TEST(SignedSelfCheck, UpdaterVersionFileCountsOnlyWhenItsSignatureVerifies) {
    test::CheckSite site;
    const std::string file = "vVURuderevorod.ini";
    for (const auto& c : cases_for(file)) {
        SCOPED_TRACE(c.what);
        // The file announces a newer updater: only a verified file shows the message.
        site.put(file, c.body);
        site.remove(file + ".sig");
        if (c.signature)
            site.put(file + ".sig", *c.signature);
        test::ScriptedFrontend fe;
        WindowApplication app{fe};
        Settings settings;
        settings.UpdateSite = site.base();
        settings.SupportAddress = "suporte";
        settings.ReleaseKeys = c.keys;
        Tfrmproutupdate form(app, settings, {}, "VUZure_zidarivozi.exe");
        LogCapture log;
        form.verificaatualizador([] { return std::string("1.0.0.5"); });
        const bool accepted = c.log.empty() || c.log.starts_with("Assinatura conferida");
        EXPECT_EQ(app.QuitPending(), accepted);
        EXPECT_EQ(fe.seen.size(), accepted ? 1u : 0u);
        if (!c.log.empty()) {
            EXPECT_NE(
                log.text().find(accepted ? c.log : "Verificação do atualizador falhou: " + c.log),
                std::string::npos)
                << log.text();
        }
    }
}

} // namespace
} // namespace vuz
