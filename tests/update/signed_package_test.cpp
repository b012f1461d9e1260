// "Atualizar" with ReleaseKeys set, against pyftpdlib: only a package signed by one of the keys,
// under its own name and with exactly the published version, is put in the program's place.
#include "core/error.hpp"
#include "release/signing_fixtures.hpp"
#include "update/update_run_fixture.hpp"
#include "version/pe_image.hpp"

namespace vuz::update {
namespace {

using test::signing_fixture;
using test::signing_fixture_text;

// A Windows program of file version 1.0.0.N, padded to `size` bytes.
std::string versioned_package(uint32_t n, std::size_t size) {
    // The pair (1 << 16, n) is given for both version fields, which the comment above reads as
    // 1.0.0.n; the cases below show n = 5, 6 and 7 reported as versions 1005, 1006 and 1007.
    const auto image = test::PeImage::make(1 << 16, n, 1 << 16, n);
    std::string bytes(image.begin(), image.end());
    // Pads with '#' up to size so that byte 200'000, flipped in the tampered case, lies inside the
    // package; a size under the image's own length would cut the image instead.
    bytes.resize(size, '#');
    return bytes;
}

// The signature the publisher makes with the openssl command.
std::string openssl_signature(const std::string& key, const std::string& name,
                              const std::string& bytes) {
    test::TempDir scratch;
    // The signed text is the package name, a newline, then the bytes, so a signature made for
    // VOG.exe does not verify for VOG.tmp even over identical bytes.
    const auto input = scratch.write("signed", name + "\n" + bytes);
    const auto output = scratch.path() / "sig";
    // Produces a SHA-256 signature with the PEM key; paths sit in single quotes so spaces in the
    // temporary directory survive the shell.
    const std::string cmd = "openssl dgst -sha256 -sign '" + signing_fixture(key).string() +
                            "' -out '" + output.string() + "' '" + input.string() + "'";
    // A failed openssl run throws, so no case ever runs with a missing or partial signature.
    if (std::system(cmd.c_str()) != 0)
        throw Error("openssl dgst failed");
    // Read before scratch goes out of scope and its directory is removed.
    return test::read_file(output);
}

TEST_F(UpdateRun, OnlyAPackageSignedForItsNameAndVersionIsSwapped) {
    const std::string a = signing_fixture_text("key-a.b64");
    const std::string b = signing_fixture_text("key-b.b64");
    const std::string good = versioned_package(6, 300'000);
    // Made once with key A under the name VOG.tmp and shared by the cases that expect key A's
    // signature over good.
    const std::string sig = openssl_signature("key-a.pem", "VOG.tmp", good);
    std::string tampered = good;
    // Toggles bit 0x20 of a single byte; the signature made over good no longer matches these
    // bytes.
    tampered[200'000] ^= 0x20;
    const std::string older = versioned_package(5, 300'000);
    const std::string newer = versioned_package(7, 300'000);
    // One message for the three refusals where a signature exists but matches no key.
    const std::string refused =
        "o pacote VOG.tmp foi recusado: a assinatura VOG.tmp.sig não confere com nenhuma chave "
        "de ReleaseKeys.";
    struct Case {
        const char* what;
        std::string keys, package;
        // nullopt means no .sig file is published beside the package.
        std::optional<std::string> signature;
        const char* message; // empty: the package is swapped in
    } cases[] = {
        {"signed by the key", a, good, sig, ""},
        {"rotation: signed by the second key", b + "," + a, good, sig, ""},
        {"one byte of the package changed", a, tampered, sig, refused.c_str()},
        {"signed by another key", a, good, openssl_signature("key-b.pem", "VOG.tmp", good),
         refused.c_str()},
        {"signed for another file's name", a, good, openssl_signature("key-a.pem", "VOG.exe", good),
         refused.c_str()},
        {"an older signed package under the current name", a, older,
         openssl_signature("key-a.pem", "VOG.tmp", older),
         "o pacote VOG.tmp tem a versão 1005, não a publicada, 1006."},
        {"a newer signed package than the published one", a, newer,
         openssl_signature("key-a.pem", "VOG.tmp", newer),
         "o pacote VOG.tmp tem a versão 1007, não a publicada, 1006."},
        // Without keys only an older package is refused.
        {"an older package, no keys", "", older, std::nullopt,
         "o pacote VOG.tmp tem a versão 1005, anterior à publicada, 1006."},
        {"a newer package, no keys", "", newer, std::nullopt, ""},
        {"no signature file", a, good, std::nullopt,
         "o pacote VOG.tmp foi recusado: a assinatura VOG.tmp.sig não foi encontrada (o servidor "
         "FTP não a tem)."},
        // Never more than 4 KiB of it in TEMP.
        {"a signature file of megabytes", a, good, std::string(3 * 1024 * 1024, 'x'),
         "o arquivo VOG.tmp.sig passa de 4 KiB; não é uma assinatura."},
        {"an empty signature file", a, good, std::string(),
         "o pacote VOG.tmp foi recusado: a assinatura VOG.tmp.sig está vazia."},
        {"base64 garbage in ReleaseKeys", "chave?", good, sig,
         "ReleaseKeys: a chave 1 não está em base64; nenhuma atualização será feita"},
    };
    // Each case resets ReleaseKeys and the published version 1006; keys are comma-separated, so in
    // the rotation case key A, listed second, still verifies.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings.ReleaseKeys = c.keys;
        ctx.PublishedVersion = 1006;
        // Per the Case field, an empty message means the package must end up swapped in, otherwise
        // that text is the expected refusal; the pyftpdlib server is started through the lambda
        // the helper is given.
        expect_package_swapped_or_refused(c.package, "VOG.tmp.sig", c.signature, c.message,
                                          [&] { start(Peer::Pyftpdlib); });
    }
}

TEST_F(UpdateRun, WithReleaseKeysAPackageLeftInTempWithoutADownloadIsRefused) {
    // "Conectado no FTP": the run skips the download, so nothing vouches for what TEMP holds.
    const std::string good = versioned_package(6, 10'000);
    // The package is on the server and, identical, in TEMP, but no VOG.tmp.sig exists anywhere.
    std::ofstream(ftp_root / "VOG.tmp", std::ios::binary) << good;
    fs::create_directories(app / "TEMP");
    std::ofstream(app / "TEMP" / "VOG.tmp", std::ios::binary) << good;
    std::ofstream(app / "Fiscal.exe", std::ios::binary) << "old program";
    settings.ReleaseKeys = signing_fixture_text("key-a.b64");
    ctx.PublishedVersion = 1006;
    start(Peer::Pyftpdlib);
    // The session is already connected when run() starts, which leaves the download out; the only
    // event expected is this connection.
    session.ftp().Connect({settings.FtpHost, settings.FtpPort},
                          {settings.FtpUser, settings.FtpPassword});
    try {
        run();
        // Reached only if run() returns normally, which would mean an unverified package went
        // through.
        ADD_FAILURE() << "no failure";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Atualização cancelada: o pacote VOG.tmp foi recusado: a assinatura VOG.tmp.sig "
                  "não foi encontrada (o download foi pulado).");
    }
    EXPECT_EQ(events.messages, std::vector<std::string>{"Conectado no FTP"});
    // The refused package is deleted from TEMP and the installed program keeps its old bytes.
    EXPECT_FALSE(fs::exists(app / "TEMP" / "VOG.tmp"));
    EXPECT_EQ(test::read_file(app / "Fiscal.exe"), "old program");
}

} // namespace
} // namespace vuz::update
