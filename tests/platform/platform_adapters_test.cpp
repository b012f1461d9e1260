// The platform adapters of this build, against the real system (Linux natively, Windows
// under Wine).
#include "core/settings.hpp"
#include "core/utf8_path.hpp"
#include "platform/environment.hpp"
#include "platform/module_path.hpp"
#include "platform/regular_file.hpp"
#include "support/temp_dir.hpp"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace vuz;

namespace {

TEST(ModulePath, IsTheFullPathOfThisTestProgram) {
    const std::string path = platform::module_file_name();
    const auto slash = path.rfind(platform::path_separator());
    ASSERT_NE(slash, std::string::npos) << path;
    const std::string name = path.substr(slash + 1);
    EXPECT_TRUE(name == "platform_tests" || name == "platform_tests.exe") << path;
    EXPECT_TRUE(platform::is_regular_file(path)) << path;
}

TEST(RegularFile, IsAnExistingFileButNotAFolder) {
    test::TempDir dir;
    const std::string folder = path_utf8(dir.path());
    dir.write("Atualização.exe", "MZ");
    std::filesystem::create_directory(dir.path() / "VOG.exe");
    EXPECT_TRUE(platform::is_regular_file(folder + "/Atualização.exe"));
    EXPECT_FALSE(platform::is_regular_file(folder + "/VOG.exe"));
    EXPECT_FALSE(platform::is_regular_file(folder + "/missing.exe"));
    EXPECT_FALSE(platform::is_regular_file(folder + "/"));
}

TEST(Environment, ReadsValuesInUtf8AndKnowsUnsetOnes) {
#ifdef _WIN32
    _wputenv_s(L"VUZURE_PLATFORM_TEST", L"Sim, conexão");
#else
    setenv("VUZURE_PLATFORM_TEST", "Sim, conexão", 1);
#endif
    EXPECT_EQ(platform::environment_variable("VUZURE_PLATFORM_TEST"), "Sim, conexão");
    EXPECT_EQ(platform::environment_variable("VUZURE_PLATFORM_TEST_UNSET"), std::nullopt);
}

TEST(Environment, SecretsTakenOutReachNoChild) {
    // Windows ignores the letter case of names: so does the rule.
    const char* const set[][2] = {{"VUZURE_FTP_PASSWORD", "ftp-secret-1"},
                                  {"Vuzure_Db_Password", "db-secret-2"},
                                  {"ISC_PASSWORD", "isc-secret-3"},
                                  {"VUZURE_FTP_USER", "demo-user"},
                                  {"PASSWORD_HINT", "kept-value"}};
    for (const auto& [name, value] : set) {
#ifdef _WIN32
        _putenv_s(name, value);
#else
        setenv(name, value, 1);
#endif
    }
    platform::remove_environment_variables(is_secret_variable);

    test::TempDir dir;
    const std::string out = path_utf8(dir.path() / "child-env.txt");
#ifdef _WIN32
    const std::string command = "set > \"" + out + "\"";
#else
    const std::string command = "env > '" + out + "'";
#endif
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string seen = test::read_file(dir.path() / "child-env.txt");
    for (const char* gone : {"ftp-secret-1", "db-secret-2", "isc-secret-3"})
        EXPECT_EQ(seen.find(gone), std::string::npos) << gone;
    for (const char* kept : {"demo-user", "kept-value"})
        EXPECT_NE(seen.find(kept), std::string::npos) << kept;
    EXPECT_EQ(platform::environment_variable("VUZURE_FTP_PASSWORD"), std::nullopt);
}

} // namespace
