// Real Windows programs built by mingw during the run: our reader must agree with the
// system's version functions (Wine's) on each of them.
#include "support/temp_dir.hpp"
#include "version/file_version.hpp"
#include "version/pe_image.hpp"
#include "version/version_number.hpp"
#include "version/windows_programs.hpp"

#include <fstream>
#include <gtest/gtest.h>

using namespace vuz;

namespace {

struct Program {
    std::string name;
    std::string file_version; // empty: no version resource
    std::string product_version;
};

const std::vector<Program> kPrograms{
    {"updater.exe", "1.0.0.5", "1.0.0.4"},
    {"largest.exe", "65535.65535.65535.65535", "65535.65535.65535.65535"},
    {"too_long.exe", "3.0.65535.65535", "3.0.0.0"},
    {"product_unlike.exe", "1.2.3.4", "9.8.7.6"},
    {"zeros.exe", "0.0.0.0", "0.0.0.0"},
    {"no_version.exe", "", ""},
};

TEST(WindowsPrograms, OurReaderAgreesWithTheSystemsVersionFunctions) {
    test::TempDir dir;
    std::vector<std::filesystem::path> files;
    for (const Program& p : kPrograms) {
        files.push_back(dir.path() / p.name);
        test::make_versioned_exe(files.back(), p.file_version, p.product_version);
    }
    // The hand-made image too: it shows the tests' own layout is what Windows reads.
    const auto image = test::PeImage::make(0x00070008, 0x00090000, 0x00010000, 0);
    files.push_back(dir.write("hand_made.exe", std::string(image.begin(), image.end())));

    const auto system = test::wine_file_versions(files, dir.path());
    ASSERT_EQ(system.size(), files.size());
    for (size_t i = 0; i < kPrograms.size(); ++i) {
        const Program& p = kPrograms[i];
        EXPECT_EQ(versaoarquivo(files[i].string()), p.file_version) << p.name;
        EXPECT_EQ(system[i], p.file_version.empty()
                                 ? "none"
                                 : "file=" + p.file_version + " product=" + p.product_version)
            << p.name;
    }
    EXPECT_EQ(versaoarquivo(files.back().string()), "7.8.9.0");
    EXPECT_EQ(system.back(), "file=7.8.9.0 product=1.0.0.0");
}

TEST(WindowsPrograms, UpdaterVersionIsReadFromAppFolderWithTheRunningProgramsName) {
    // The copy carries this test program's own file name but sits in another folder: only
    // the file-name part of the running program's path may be used.
    test::TempDir dir;
    const std::string own_name =
        std::filesystem::read_symlink("/proc/self/exe").filename().string();
    test::make_versioned_exe(dir.path() / own_name, "1.0.0.5", "1.0.0.4");
    const std::string text = versaoatualizador(dir.path().string() + "/");
    EXPECT_EQ(text, "1.0.0.5");
    EXPECT_EQ(VersionNumber(text), 1005);
    EXPECT_EQ(versaoatualizador(dir.path().string() + "/elsewhere/"), "");
}

} // namespace
