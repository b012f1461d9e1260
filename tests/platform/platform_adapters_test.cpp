// The platform adapters of this build, against the real system (Linux natively, Windows
// under Wine).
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

} // namespace
