/*
 * Checks how fill_run_context fills a RunContext from the site address, the arguments, the
 * updater's own path and a separator. Only a first argument of exactly "/c" or "/C" replaces the
 * default package, version file and target with the next three arguments. The folder and its first
 * blank come from the updater's path. Real programs in a temporary folder show how the target's
 * file version becomes LocalVersion, and that a failed conversion is thrown only after the other
 * fields are set.
 */
#include "core/error.hpp"
#include "startup/fill_run_context.hpp"
#include "support/temp_dir.hpp"
#include "version/windows_programs.hpp"

#include <gtest/gtest.h>

using namespace vuz;

namespace {

const std::string kSite = "http://127.0.0.1:8080/erp/";
const std::string kUpdater = "C:\\ERP\\VUZure_zidarivozi.exe";

struct Choice {
    std::vector<std::string> arguments;
    std::string package, version_url, target;
};

// Prints each argument in brackets so that a blank, such as the one in " /C", shows in a failure
// message.
void PrintTo(const Choice& c, std::ostream* out) {
    for (const auto& a : c.arguments)
        *out << "[" << a << "]";
}

class CommandLineChoice : public testing::TestWithParam<Choice> {};

TEST_P(CommandLineChoice, SetsPackageVersionFileAndTarget) {
    const Choice& c = GetParam();
    RunContext context;
    fill_run_context(context, kSite, c.arguments, kUpdater, '\\');
    EXPECT_EQ(context.PackageName, c.package);
    EXPECT_EQ(context.VersionUrl, c.version_url);
    EXPECT_EQ(context.TargetExe, c.target);
    EXPECT_EQ(context.LocalVersion, 0); // nothing of that name on this machine
}

// Each field is taken only when its argument is there: "/C" alone leaves the package and the
// target empty, and the version URL is the bare site. "/CX", "-C" and " /C" are not the switch, so
// the defaults stay.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineChoice,
    testing::Values(
        Choice{{}, "VOG.tmp", kSite + "vVUZure.ini", "VOG.exe"},
        Choice{{"/c", "modulo.tmp", "vmodulo.ini", "modulo.exe"},
               "modulo.tmp",
               kSite + "vmodulo.ini",
               "modulo.exe"},
        Choice{{"/C", "a.tmp", "va.ini", "a.exe", "extra"}, "a.tmp", kSite + "va.ini", "a.exe"},
        Choice{{"/C"}, "", kSite, ""},
        Choice{{"/C", "Pacote novo.tmp"}, "Pacote novo.tmp", kSite, ""},
        Choice{{"/CX", "a.tmp", "va.ini", "a.exe"}, "VOG.tmp", kSite + "vVUZure.ini", "VOG.exe"},
        Choice{{"-C", "a.tmp", "va.ini", "a.exe"}, "VOG.tmp", kSite + "vVUZure.ini", "VOG.exe"},
        Choice{{" /C", "a.tmp", "va.ini", "a.exe"}, "VOG.tmp", kSite + "vVUZure.ini", "VOG.exe"}));

struct Folder {
    std::string module;
    std::string app_folder;
    int32_t blank_pos;
};

void PrintTo(const Folder& f, std::ostream* out) {
    *out << f.module;
}

class UpdaterFolder : public testing::TestWithParam<Folder> {};

// BlankPos is the 1-based position of the first blank in AppFolder, and 0 when there is none. In
// the first path the blank after "Meu" is the 16th character. In the last path the only blank is
// in the file name, so it does not count.
TEST_P(UpdaterFolder, EndsWithTheSeparatorAndKnowsItsFirstBlank) {
    RunContext context;
    fill_run_context(context, kSite, {}, GetParam().module, '\\');
    EXPECT_EQ(context.AppFolder, GetParam().app_folder);
    EXPECT_EQ(context.BlankPos, GetParam().blank_pos);
}

INSTANTIATE_TEST_SUITE_P(Paths, UpdaterFolder,
                         testing::Values(Folder{"C:\\Sistemas\\Meu ERP\\VUZure_zidarivozi.exe",
                                                "C:\\Sistemas\\Meu ERP\\", 16},
                                         Folder{"C:\\ERP\\VUZure_zidarivozi.exe", "C:\\ERP\\", 0},
                                         Folder{"C:\\Área de trabalho\\VUZure_zidarivozi.exe",
                                                "C:\\Área de trabalho\\", 8},
                                         Folder{"C:\\ERP\\Meu updater.exe", "C:\\ERP\\", 0}));

// The installed target's version number, read from real Windows programs in a real folder.
class InstalledTarget : public testing::Test {
  protected:
    void SetUp() override { module_ = (dir_.path() / "VUZure_zidarivozi").string(); }
    RunContext fill(const std::vector<std::string>& arguments) {
        RunContext context;
        fill_run_context(context, kSite, arguments, module_, '/');
        return context;
    }
    test::TempDir dir_;
    std::string module_;
};

TEST_F(InstalledTarget, VersionOneZeroZeroFiveGives1005) {
    test::make_versioned_exe(dir_.path() / "VOG.exe", "1.0.0.5", "1.0.0.4");
    const RunContext context = fill({});
    EXPECT_EQ(context.AppFolder, dir_.path().string() + "/");
    EXPECT_EQ(context.LocalVersion, 1005);
}

TEST_F(InstalledTarget, MissingTargetOrFolderGivesZeroWithoutError) {
    EXPECT_EQ(fill({}).LocalVersion, 0);
    EXPECT_EQ(fill({"/C"}).LocalVersion, 0); // AppFolder alone is a folder
    std::filesystem::create_directory(dir_.path() / "modulo.exe");
    EXPECT_EQ(fill({"/C", "m.tmp", "vm.ini", "modulo.exe"}).LocalVersion, 0);
}

TEST_F(InstalledTarget, UnconvertibleVersionRaisesTheConversionErrorAfterTheOtherFields) {
    struct Case {
        std::string file_version, message;
    };
    // "3.0.65535.65535" joins into 306553565535, which is too large for the conversion, and the
    // error quotes those joined digits.
    for (const Case& c : {Case{"", "'' is not a valid integer value"},
                          Case{"3.0.65535.65535", "'306553565535' is not a valid integer value"}}) {
        test::make_versioned_exe(dir_.path() / "modulo.exe", c.file_version, "1.0.0.0");
        RunContext context;
        try {
            fill_run_context(context, kSite, {"/c", "modulo.tmp", "vmodulo.ini", "modulo.exe"},
                             module_, '/');
            ADD_FAILURE() << "no conversion error for '" << c.file_version << "'";
        } catch (const ConvertError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // The fields set before the version is read keep their values after the throw.
        EXPECT_EQ(context.LocalVersion, 0);
        EXPECT_EQ(context.TargetExe, "modulo.exe");
        EXPECT_EQ(context.AppFolder, dir_.path().string() + "/");
    }
}

} // namespace
