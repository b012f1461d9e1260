// "Atualizar" when the server also publishes the package compressed, or as a delta from the
// installed version: the smallest file that verifies is the one that travels, and any
// problem with it ends in the package itself, never in a failed run.
#include "core/error.hpp"
#include "log/update_log.hpp"
#include "platform/file_sha256.hpp"
#include "release/signing_fixtures.hpp"
#include "update/update_run_fixture.hpp"
#include "version/pe_image.hpp"

#include <map>
#include <random>
#include <sstream>

namespace vuz::update {
namespace {

using test::signing_fixture;
using test::signing_fixture_text;

// A Windows program of file version 1.0.0.N followed by `body`.
std::string program(uint32_t n, const std::string& body) {
    // The PE image comes before body, so two programs built on the same body differ only in their
    // version fields.
    const auto image = test::PeImage::make(1 << 16, n, 1 << 16, n);
    return std::string(image.begin(), image.end()) + body;
}

// Bytes that do not compress: a delta is then far smaller than the compressed package.
std::string noise(std::size_t n, unsigned seed) {
    // A fixed seed yields the same bytes in every run, so the sizes of compressed files and deltas
    // are reproducible; `& 0xFF` keeps one byte per draw.
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(random() & 0xFF);
    return s;
}

// Any nonzero exit throws Error, so a failing zstd or openssl stops the test instead of leaving a
// stale or missing output file.
void shell(const std::string& cmd) {
    if (std::system(cmd.c_str()) != 0)
        throw Error("failed: " + cmd);
}

// Single quotes keep a path with spaces as one shell word.
std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

class PackageWays : public UpdateRun {
  protected:
    test::TempDir scratch;
    // 200,000 bytes of noise that zstd cannot shrink much.
    const std::string body = noise(200'000, 7);
    const std::string old_program = program(5, body);
    // Replaces the 4 bytes at offset 150,000 with "nova", keeping the body at 200,000 bytes: the
    // delta from old_program only needs the new version fields and those 4 bytes.
    std::string new_program = program(6, body.substr(0, 150'000) + "nova" + body.substr(150'004));
    fs::path log_file = dir.path() / "run.log";

    PackageWays() {
        // 1005 is the version the delta names VOG.tmp.1005.zstpatch refer to; 1006 is the one
        // being installed.
        ctx.LocalVersion = 1005;
        ctx.PublishedVersion = 1006;
    }

    fs::path write(const std::string& name, const std::string& bytes) {
        return scratch.write(name, bytes);
    }

    // zstd's own "patch from" frame of `target` against `reference`.
    std::string delta(const std::string& reference, const std::string& target) {
        // Fixed scratch names are overwritten on each call, and -f lets zstd overwrite the
        // previous output.
        const auto ref = write("reference", reference);
        const auto in = write("target", target);
        const auto out = scratch.path() / "delta";
        shell("zstd -q -f -19 --patch-from=" + quoted(ref) + " " + quoted(in) + " -o " +
              quoted(out) + " 2>/dev/null");
        return test::read_file(out);
    }

    std::string compressed(const std::string& bytes) {
        const auto in = write("plain", bytes);
        const auto out = scratch.path() / "compressed";
        shell("zstd -q -f -19 " + quoted(in) + " -o " + quoted(out) + " 2>/dev/null");
        return test::read_file(out);
    }

    std::string signature(const std::string& name, const std::string& bytes) {
        const auto input = write("signed", name + "\n" + bytes);
        const auto output = scratch.path() / "sig";
        shell("openssl dgst -sha256 -sign " + quoted(signing_fixture("key-a.pem")) + " -out " +
              quoted(output) + " " + quoted(input));
        return test::read_file(output);
    }

    // The server's folder holds the package, its checksum and `beside` (name, bytes); with
    // keys, every file is signed. Then one run; returns the log's lines of this run.
    std::vector<std::string> run_with(const std::map<std::string, std::string>& beside, bool keys,
                                      bool checksum = true,
                                      const std::vector<std::string>& faults = {}) {
        // The server folder is rebuilt on each call, so files from an earlier case are never
        // offered.
        fs::remove_all(ftp_root);
        fs::create_directories(ftp_root);
        std::map<std::string, std::string> files = beside;
        files["VOG.tmp"] = new_program;
        // sha256sum-style line "<hex>  VOG.tmp" for the whole package, not for the smaller files.
        if (checksum)
            files["VOG.tmp.sha256"] =
                platform::file_sha256(write("sum", new_program).string()) + "  VOG.tmp\n";
        settings.ReleaseKeys = keys ? signing_fixture_text("key-a.b64") : "";
        for (const auto& [name, bytes] : std::map<std::string, std::string>(files)) {
            std::ofstream(ftp_root / name, std::ios::binary) << bytes;
            // Signatures are added only for data files the case gave no .sig for, so a case's
            // empty or mismatched .sig is published as given.
            if (keys && !name.ends_with(".sha256") && !name.ends_with(".sig") &&
                !files.contains(name + ".sig"))
                std::ofstream(ftp_root / (name + ".sig"), std::ios::binary)
                    << signature(name, bytes);
        }
        fresh_events();
        start(Peer::FaultServer, faults);
        fs::remove(log_file);
        log::open(log_file.string(), {});
        // The log is closed before rethrowing, so the next case can open it again.
        try {
            run();
        } catch (...) {
            log::close();
            throw;
        }
        log::close();
        // Whatever way was taken or given up, the installed program must end as new_program.
        EXPECT_TRUE(wait_until([&] { return !fs::exists(work / kShellScriptName); }));
        EXPECT_EQ(test::read_file(app / ctx.TargetExe), new_program);
        // Disconnects and stops the server, so the next call starts a fresh one on the rewritten
        // folder.
        session.disconnect();
        peer.reset();
        std::vector<std::string> lines;
        std::istringstream text(test::read_file(log_file));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

    static bool has(const std::vector<std::string>& lines, const std::string& part) {
        for (const auto& line : lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
};

// Groups digits with dots from the right: 1234567 has 7 digits, so a dot goes in at 4 giving
// "1234.567", then at 1 giving "1.234.567"; below 1000 no dot is added.
std::string dotted(std::size_t n) {
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ".");
    return digits;
}

TEST_F(PackageWays, TheSmallestFileThatVerifiesIsTheOneThatTravels) {
    const std::string patch = delta(old_program, new_program);
    const std::string packed = compressed(new_program);
    const std::string whole = dotted(new_program.size());
    // The delta must be under a tenth of the compressed package, or the cases that expect the
    // delta to win prove nothing.
    ASSERT_LT(patch.size() * 10, packed.size());
    std::string patch_flipped = patch;
    // Flips the lowest bit of the middle byte of each file, leaving its size unchanged.
    patch_flipped[patch.size() / 2] ^= 0x01;
    std::string packed_flipped = packed;
    packed_flipped[packed.size() / 2] ^= 0x01;
    const std::string other_version = program(4, noise(200'000, 8));
    // The target is 50,000 bytes longer than the package, so this frame announces
    // new_program.size() + 50,000 bytes and is refused.
    const std::string beyond = delta(old_program, new_program + noise(50'000, 9));

    struct Case {
        const char* what;
        std::map<std::string, std::string> beside;
        bool keys;
        std::string way;   // the log's line of the way taken
        std::string cause; // a part of the line of a way given up; empty: none given up
        std::string installed = "";
        bool checksum = true;
        std::vector<std::string> faults = {};
    } cases[] = {
        {"a delta from the installed version",
         {{"VOG.tmp.1005.zstpatch", patch}, {"VOG.tmp.zst", packed}},
         false,
         "Pacote por diferença da versão 1005: " + dotted(patch.size()) + " bytes em vez de " +
             whole,
         ""},
        {"a signed delta, with keys",
         {{"VOG.tmp.1005.zstpatch", patch}},
         true,
         "Pacote por diferença da versão 1005: " + dotted(patch.size()) + " bytes em vez de " +
             whole,
         ""},
        {"no delta for the installed version: the compressed package",
         {{"VOG.tmp.1004.zstpatch", patch}, {"VOG.tmp.zst", packed}},
         true,
         "Pacote comprimido: " + dotted(packed.size()) + " bytes em vez de " + whole,
         "Pacote por diferença da versão 1005: o servidor FTP não tem VOG.tmp.1005.zstpatch"},
        {"no smaller file", {}, false, "Pacote inteiro: " + whole + " bytes", ""},
        {"a delta made from another version",
         {{"VOG.tmp.1005.zstpatch", delta(other_version, new_program)}},
         false,
         "Pacote inteiro: " + whole + " bytes",
         "Pacote por diferença da versão 1005 deixado de lado (VOG.tmp.1005.zstpatch): "},
        {"a delta cut mid-transfer",
         {{"VOG.tmp.1005.zstpatch", patch}},
         false,
         "Pacote inteiro: " + whole + " bytes",
         "Pacote por diferença da versão 1005 deixado de lado (VOG.tmp.1005.zstpatch): ",
         "",
         true,
         {"--fault", "drop-data-zst"}},
        {"one byte changed in a delta, with keys: its signature",
         {{"VOG.tmp.1005.zstpatch", patch_flipped},
          {"VOG.tmp.1005.zstpatch.sig", signature("VOG.tmp.1005.zstpatch", patch)}},
         true,
         "Pacote inteiro: " + whole + " bytes",
         "(VOG.tmp.1005.zstpatch): a assinatura VOG.tmp.1005.zstpatch.sig não confere"},
        {"one byte changed in a delta, no keys",
         {{"VOG.tmp.1005.zstpatch", patch_flipped}},
         false,
         "Pacote inteiro: " + whole + " bytes",
         "Pacote por diferença da versão 1005 deixado de lado (VOG.tmp.1005.zstpatch): "},
        {"one byte changed in a compressed package, with keys: its signature",
         {{"VOG.tmp.zst", packed_flipped}, {"VOG.tmp.zst.sig", signature("VOG.tmp.zst", packed)}},
         true,
         "Pacote inteiro: " + whole + " bytes",
         "(VOG.tmp.zst): a assinatura VOG.tmp.zst.sig não confere"},
        {"one byte changed in a compressed package, no keys",
         {{"VOG.tmp.zst", packed_flipped}},
         false,
         "Pacote inteiro: " + whole + " bytes",
         "Pacote comprimido deixado de lado (VOG.tmp.zst): "},
        {"a delta without its signature, with keys",
         {{"VOG.tmp.1005.zstpatch", patch}, {"VOG.tmp.1005.zstpatch.sig", ""}},
         true,
         "Pacote inteiro: " + whole + " bytes",
         "(VOG.tmp.1005.zstpatch): a assinatura VOG.tmp.1005.zstpatch.sig está vazia"},
        {"a delta that expands beyond the package",
         {{"VOG.tmp.1005.zstpatch", beyond}},
         false,
         "Pacote inteiro: " + whole + " bytes",
         "o quadro zstd anuncia " + std::to_string(new_program.size() + 50'000) +
             " bytes, mais que os " + std::to_string(new_program.size()) + " do pacote"},
        {"the installed program changed here",
         {{"VOG.tmp.1005.zstpatch", patch}},
         false,
         "Pacote inteiro: " + whole + " bytes",
         "Pacote por diferença da versão 1005 deixado de lado (VOG.tmp.1005.zstpatch): ",
         program(5, noise(200'000, 10))},
        {"no checksum file: nothing vouches for a rebuilt package",
         {{"VOG.tmp.1005.zstpatch", patch}, {"VOG.tmp.zst", packed}},
         false,
         "Pacote inteiro: " + whole + " bytes",
         "",
         "",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The installed program is rewritten before each run; only the "changed here" case
        // installs a different version-5 program, which the delta was not made from.
        std::ofstream(app / ctx.TargetExe, std::ios::binary)
            << (c.installed.empty() ? old_program : c.installed);
        const auto lines = run_with(c.beside, c.keys, c.checksum, c.faults);
        EXPECT_TRUE(has(lines, c.way)) << c.way;
        // A "deixado de lado" line is expected only for a file that was fetched and then refused;
        // a "não tem" cause means the server lacked the file, and no such line is written.
        EXPECT_EQ(has(lines, "deixado de lado"),
                  !c.cause.empty() && c.cause.find("não tem") == std::string::npos);
        if (!c.cause.empty()) {
            EXPECT_TRUE(has(lines, c.cause)) << c.cause;
        }
        // The window said what the long local step was; a refused signature never got there.
        if (!c.way.starts_with("Pacote inteiro")) {
            // Taking a delta or the compressed package reports the rebuild step exactly once.
            EXPECT_EQ(events.rebuilds, 1);
        }
        if (c.cause.find("assinatura") != std::string::npos || !c.checksum) {
            // A refused signature, or no checksum file, must end before any rebuild starts.
            EXPECT_EQ(events.rebuilds, 0);
        }
        // Nothing of the smaller files stays behind but a part the next run can resume.
        for (const char* left : {"VOG.tmp.zst", "VOG.tmp.zstpatch", "VOG.tmp.montagem"})
            if (c.faults.empty()) {
                // With faults injected, a part may stay behind for the next run to resume, so
                // leftovers are checked only in cases without faults.
                EXPECT_FALSE(fs::exists(app / "TEMP" / left)) << left;
            }
    }
}

} // namespace
} // namespace vuz::update
