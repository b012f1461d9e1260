// Runs in the Windows build, under Wine: the program's own version resource read back
// through the system's version functions and through our PE reader.
#include "support/temp_dir.hpp"
#include "version/file_version.hpp"
#include "platform/pe/pe_version_reader.hpp"
#include "version/version_number.hpp"

#include <gtest/gtest.h>
#include <windows.h>

using namespace vuz;

namespace {

// CMake hands over the build's path; under Wine the Unix root is drive Z:.
std::string program_path() {
    std::string path = VUZURE_PROGRAM_PATH;
    if (!path.empty() && path[0] == '/')
        path = "Z:" + path;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

std::string own_file_name() {
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    std::wstring path(buffer, n);
    const auto name = path.substr(path.find_last_of(L'\\') + 1);
    return std::string(name.begin(), name.end()); // the test's name is plain ASCII
}

TEST(ProgramVersion, SystemAndOwnReaderBothRead1005) {
    EXPECT_EQ(versaoarquivo(program_path()), "1.0.0.5");
    const auto fixed = pe::read_fixed_version_of_file(program_path());
    ASSERT_TRUE(fixed);
    EXPECT_EQ(version_text(*fixed), "1.0.0.5");
    EXPECT_EQ(fixed->ProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->ProductVersionLS, 0x00000004u);
}

TEST(ProgramVersion, UpdaterVersionComesFromAppFolderAndTheRunningProgramsName) {
    test::TempDir dir;
    std::filesystem::copy_file(program_path(), dir.path() / own_file_name());
    std::string folder = dir.path().string();
    if (folder.back() != '\\')
        folder += '\\';
    const std::string text = versaoatualizador(folder);
    EXPECT_EQ(text, "1.0.0.5");
    EXPECT_EQ(VersionNumber(text), 1005);
}

} // namespace
