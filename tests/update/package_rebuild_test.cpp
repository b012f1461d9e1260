// A package rebuilt from a zstd file the server gave: what a hostile or broken file gets, made
// with the zstd command as a publisher (or an attacker) would make it.
#include "core/error.hpp"
#include "platform/file_sha256.hpp"
#include "support/temp_dir.hpp"
#include "update/package_rebuild.hpp"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace vuz::update {
namespace {

namespace fs = std::filesystem;

class PackageRebuild : public ::testing::Test {
  protected:
    test::TempDir dir;
    const std::string plain = std::string(300'000, 'p') + "fim";
    fs::path plain_path = dir.write("plain", plain);
    fs::path out = dir.path() / "out";

    // The zstd command's output, its input given in `args`: a file (whose size the frame then
    // announces) or "-" after a pipe in `pipe` (no size known).
    fs::path zstd(const std::string& name, const std::string& args, const std::string& pipe = "") {
        const auto path = dir.path() / name;
        const std::string cmd =
            pipe + "zstd -q -c " + args + " > '" + path.string() + "' 2>/dev/null";
        if (std::system(cmd.c_str()) != 0)
            throw Error("failed: " + cmd);
        return path;
    }

    std::string quoted_plain() const { return "'" + plain_path.string() + "'"; }
    std::string piped_plain() const { return "cat " + quoted_plain() + " | "; }

    // The error's text, "" when the file was rebuilt.
    std::string rebuild(const fs::path& source, int64_t cap, const std::string& reference = "") {
        try {
            const auto digest =
                rebuild_package({source.string(), reference, out.string(), cap, {}});
            EXPECT_EQ(digest, platform::file_sha256(out.string()));
            return "";
        } catch (const Error& e) {
            return e.what();
        }
    }
};

TEST_F(PackageRebuild, AFileThatAsksTooMuchOrIsNotOneWholeFrameIsRefused) {
    const auto good = zstd("good.zst", "-19 " + quoted_plain());
    const std::string good_bytes = test::read_file(good);
    const auto two = dir.write("two.zst", good_bytes + good_bytes);
    const auto trailing = dir.write("trailing.zst", good_bytes + "lixo");
    const auto cut = dir.write("cut.zst", good_bytes.substr(0, good_bytes.size() - 3));
    // A skippable frame (magic 0x184D2A50, 4 bytes long) before the data.
    const auto skippable =
        dir.write("skippable.zst", std::string("\x50\x2A\x4D\x18\x04\0\0\0abcd", 12) + good_bytes);
    const auto empty = dir.write("empty.zst", "");
    const auto text = dir.write("text.zst", "Este arquivo não é zstd.");
    // From a pipe the size is unknown: the frame keeps the window asked for, and says no size.
    const auto wide = zstd("wide.zst", "--long=28 -", piped_plain());
    const auto unsized = zstd("unsized.zst", "-", piped_plain());

    struct Case {
        const char* what;
        fs::path source;
        int64_t cap;
        std::string error; // a part of the refusal; empty: rebuilt
    } cases[] = {
        {"one frame", good, 300'003, ""},
        {"one frame without its size", unsized, 300'003, ""},
        {"two frames", two, 300'003, "o arquivo continua depois do fim do quadro zstd"},
        {"bytes after the frame", trailing, 300'003, "o arquivo continua depois do fim do quadro"},
        {"a frame cut short", cut, 300'003, "o arquivo termina antes do fim do quadro zstd"},
        {"a skippable frame first", skippable, 300'003, "um quadro zstd que não traz dados"},
        {"an empty file", empty, 300'003, "o arquivo está vazio"},
        {"no zstd at all", text, 300'003, "o arquivo não começa com um quadro zstd"},
        {"a window of 2^28", wide, 300'003,
         "o quadro zstd pede uma janela de 268435456 bytes, acima do limite de 2^27"},
        {"more than the package, announced", good, 300'002,
         "o quadro zstd anuncia 300003 bytes, mais que os 300002 do pacote"},
        {"more than the package, not announced", unsized, 200'000,
         "o quadro zstd passa dos 200000 bytes do pacote"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(out);
        const std::string error = rebuild(c.source, c.cap);
        if (c.error.empty()) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(test::read_file(out), plain);
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            // Never more written than the package may have.
            if (fs::exists(out)) {
                EXPECT_LE(fs::file_size(out), static_cast<uintmax_t>(c.cap));
            }
        }
    }
}

TEST_F(PackageRebuild, ADeltaNeedsTheProgramItWasMadeFrom) {
    // Bytes that do not compress: only the installed program can give them back.
    auto noise = [](unsigned seed) {
        std::mt19937 random(seed);
        std::string s(200'000, '\0');
        for (char& c : s)
            c = static_cast<char>(random() & 0xFF);
        return s;
    };
    const std::string program = noise(1);
    const auto installed = dir.write("installed", program);
    const auto other = dir.write("other", noise(2));
    const auto target = dir.write("target", program + "novo");
    const auto delta = zstd("delta.zstpatch",
                            "--patch-from='" + installed.string() + "' '" + target.string() + "'");
    ASSERT_LT(fs::file_size(delta), 1000u);
    EXPECT_EQ(rebuild(delta, 200'004, installed.string()), "");
    EXPECT_EQ(test::read_file(out), program + "novo");
    EXPECT_NE(
        rebuild(delta, 200'004, other.string()).find("o quadro zstd não pôde ser decodificado"),
        std::string::npos);
    EXPECT_NE(rebuild(delta, 200'004, (dir.path() / "missing").string())
                  .find("o programa instalado não pôde ser lido"),
              std::string::npos);
}

TEST(PackageRebuildWindow, ADeltaMayAskForTheReferenceAndThePackageUpTo2GiB) {
    constexpr int64_t MiB = int64_t{1} << 20;
    struct Case {
        int64_t reference, package;
        int limit;
    } cases[] = {
        {0, 900 * MiB, 27},         {40 * MiB, 40 * MiB, 27},     {100 * MiB, 100 * MiB, 28},
        {700 * MiB, 900 * MiB, 31}, {1024 * MiB, 1024 * MiB, 31}, {1500 * MiB, 1500 * MiB, 31},
    };
    for (const auto& c : cases)
        EXPECT_EQ(window_log_limit(c.reference, c.package), c.limit)
            << c.reference << " + " << c.package;
}

} // namespace
} // namespace vuz::update
