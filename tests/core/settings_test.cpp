/*
 * Tests load_settings on a settings file in a temporary folder, with the environment passed in as
 * a lookup over a map rather than read from the process. The SettingsFile fixture writes the file,
 * loads it, and turns a thrown Error into its message. The tests cover defaults, environment
 * overrides, required keys, malformed lines, value ranges, and blank variables that leave the
 * file's value in place.
 */
#include "core/error.hpp"
#include "core/settings.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <map>

using namespace vuz;

namespace {

const std::string kComplete = "# test site\n"
                              "UpdateSite=http://127.0.0.1:8080/vog/\n"
                              "SupportAddress = https://suporte.example/\r\n"
                              "; comments with ; too\n"
                              "\n"
                              "FtpHost=127.0.0.1\n"
                              "FtpUser=vog\n"
                              "FtpPassword=Segredo#Ftp13\n"
                              "DbPassword=segredoDB\n";

class SettingsFile : public testing::Test {
  protected:
    // The environment the loader is handed, as the program hands it the system's.
    std::map<std::string, std::string> environment_;
    void set_variable(const char* name, const char* value) { environment_[name] = value; }
    void unset_variable(const char* name) { environment_.erase(name); }
    Settings load() const {
        // The lookup returns nullopt for an unset name and the stored value otherwise. An empty
        // value therefore stays distinct from an unset one, which the blank-variable test relies
        // on.
        return load_settings(folder(), [this](const std::string& name) {
            const auto it = environment_.find(name);
            return it == environment_.end() ? std::nullopt : std::optional<std::string>(it->second);
        });
    }
    // The folder is passed with a closing "/", and error messages are expected to hold exactly
    // folder() followed by the file name.
    std::string folder() const { return dir_.path().string() + "/"; }
    void write(const std::string& text) const { dir_.write("VUZure_zidarivozi.settings", text); }
    // The message of the failure load_settings gives.
    std::string failure() const {
        // Only an Error is caught. If load returns normally, the test fails and an empty message
        // comes back, so the find checks that follow fail too.
        try {
            load();
        } catch (const Error& e) {
            return e.what();
        }
        ADD_FAILURE() << "the settings loaded";
        return {};
    }
    test::TempDir dir_;
};

TEST_F(SettingsFile, ReadsKeysWithDefaultsForPortAndDatabaseUser) {
    // The file starts with a byte-order mark that must be skipped. FtpPort and DbUser are absent,
    // so their defaults 21 and SYSDBA apply.
    write("\xEF\xBB\xBF" + kComplete);
    const Settings s = load();
    EXPECT_EQ(s.UpdateSite, "http://127.0.0.1:8080/vog/");
    EXPECT_EQ(s.SupportAddress, "https://suporte.example/");
    EXPECT_EQ(s.FtpHost, "127.0.0.1");
    EXPECT_EQ(s.FtpPort, 21);
    EXPECT_EQ(s.FtpUser, "vog");
    EXPECT_EQ(s.FtpPassword, "Segredo#Ftp13");
    EXPECT_EQ(s.DbUser, "SYSDBA");
    EXPECT_EQ(s.DbPassword, "segredoDB");
}

TEST_F(SettingsFile, EnvironmentOverridesTheFile) {
    // The variable wins over the file's FtpPort=2121. Keys with no variable set, such as FtpHost,
    // keep the file's value.
    write(kComplete + "FtpPort=2121\n");
    set_variable("VUZURE_FTP_PORT", "10021");
    set_variable("VUZURE_DB_USER", "ERPUSER");
    set_variable("VUZURE_FTP_PASSWORD", "outra");
    const Settings s = load();
    EXPECT_EQ(s.FtpPort, 10021);
    EXPECT_EQ(s.DbUser, "ERPUSER");
    EXPECT_EQ(s.FtpPassword, "outra");
    EXPECT_EQ(s.FtpHost, "127.0.0.1");
}

// No file is written in this test; the six variables cover every required key.
TEST_F(SettingsFile, EnvironmentAloneWillDoWithoutAFile) {
    const std::pair<const char*, const char*> values[] = {{"VUZURE_UPDATE_SITE", "http://site/"},
                                                          {"VUZURE_SUPPORT_ADDRESS", "http://s/"},
                                                          {"VUZURE_FTP_HOST", "h"},
                                                          {"VUZURE_FTP_USER", "u"},
                                                          {"VUZURE_FTP_PASSWORD", "p"},
                                                          {"VUZURE_DB_PASSWORD", "d"}};
    for (auto [name, value] : values)
        set_variable(name, value);
    EXPECT_EQ(load().UpdateSite, "http://site/");
}

TEST_F(SettingsFile, MissingRequiredValueNamesTheFileAndTheKey) {
    // With no file at all, the message must name the key, the full file path, and the variable
    // that could supply the value.
    const std::string message = failure(); // no file at all
    EXPECT_NE(message.find("'UpdateSite'"), std::string::npos) << message;
    EXPECT_NE(message.find(folder() + "VUZure_zidarivozi.settings"), std::string::npos) << message;
    EXPECT_NE(message.find("VUZURE_UPDATE_SITE"), std::string::npos) << message;

    // An empty FtpPassword counts as absent, not as an empty password.
    write("UpdateSite=http://x/"
          "\nSupportAddress=s\nFtpHost=h\nFtpUser=u\nFtpPassword=\nDbPassword=d\n");
    EXPECT_NE(failure().find("'FtpPassword' ausente"), std::string::npos);
}

struct Malformed {
    std::string text;
    std::string expected; // part of the message
};

// Lets test output name each parameter by the message fragment it expects.
void PrintTo(const Malformed& m, std::ostream* out) {
    *out << m.expected;
}

class MalformedSettings : public SettingsFile, public testing::WithParamInterface<Malformed> {};

TEST_P(MalformedSettings, NameTheFileTheKeyAndNeverThePassword) {
    write(kComplete + GetParam().text);
    const std::string message = failure();
    EXPECT_NE(message.find("VUZure_zidarivozi.settings"), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().expected), std::string::npos) << message;
    // Neither the file's password nor the password on the bad line may appear in the message.
    EXPECT_EQ(message.find("Segredo#Ftp13"), std::string::npos) << message;
    EXPECT_EQ(message.find("senhaNova"), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MalformedSettings,
    testing::Values(Malformed{"FtpPassword senhaNova\n", "linha 10"},
                    Malformed{"FtpPasword=senhaNova\n", "chave desconhecida 'FtpPasword'"},
                    Malformed{"FtpPassword=senhaNova\n", "'FtpPassword' repetida"},
                    Malformed{"FtpPort=70000\n", "'FtpPort'"},
                    Malformed{"FtpPort=21x\n", "'FtpPort'"}));

TEST_F(SettingsFile, UpdateSiteMustBePlainHttpWithAClosingSlash) {
    // The variable replaces a valid file value. A site without a closing slash, an ftp site and an
    // https site are all refused.
    for (const char* site : {"http://127.0.0.1/vog", "ftp://127.0.0.1/", "https://127.0.0.1/"}) {
        write(kComplete);
        set_variable("VUZURE_UPDATE_SITE", site);
        EXPECT_NE(failure().find("'UpdateSite'"), std::string::npos) << site;
    }
}

// Mode values match regardless of case, and the variable beats the file: "AUTO" overrides
// FtpMode=active.
TEST_F(SettingsFile, FtpModeFromFileOrVariableWithAutoAsDefault) {
    const struct {
        const char* file_line; // nullptr: no line
        const char* variable;  // nullptr: not set
        FtpModeSetting mode;
    } cases[] = {
        {nullptr, nullptr, FtpModeSetting::Auto},
        {"FtpMode=passive\n", nullptr, FtpModeSetting::Passive},
        {"FtpMode = Active\n", nullptr, FtpModeSetting::Active},
        {"FtpMode=active\n", "AUTO", FtpModeSetting::Auto},
        {nullptr, "passive", FtpModeSetting::Passive},
    };
    for (const auto& c : cases) {
        write(kComplete + (c.file_line ? c.file_line : ""));
        if (c.variable)
            set_variable("VUZURE_FTP_MODE", c.variable);
        EXPECT_EQ(load().FtpMode, c.mode) << (c.file_line ? c.file_line : "-");
        // environment_ outlives each iteration, so the variable is unset before the next case.
        unset_variable("VUZURE_FTP_MODE");
    }
    write(kComplete + "FtpMode=sometimes\n");
    EXPECT_NE(failure().find("'FtpMode' deve ser active, passive ou auto, não 'sometimes'"),
              std::string::npos);
    // The file still says "sometimes" here. With an invalid variable set as well, the expected
    // message names the variable.
    set_variable("VUZURE_FTP_MODE", "pasv");
    EXPECT_NE(failure().find("Variável de ambiente VUZURE_FTP_MODE"), std::string::npos);
    unset_variable("VUZURE_FTP_MODE");
}

// The allowed range is 1 to 3600 seconds inclusive, with 60 as the default. 3600 loads, while 0,
// 3601 and a value with a unit suffix are refused. The variable wins over the file, so 5 becomes
// 3.
TEST_F(SettingsFile, NetworkTimeoutInSecondsFromFileOrVariable) {
    const struct {
        const char* file_line; // nullptr: no line
        const char* variable;  // nullptr: not set
        int seconds;           // 0: refused
    } cases[] = {
        {nullptr, nullptr, 60},  {"NetworkTimeout=5\n", nullptr, 5}, {"NetworkTimeout=5\n", "3", 3},
        {nullptr, "3600", 3600}, {"NetworkTimeout=0\n", nullptr, 0}, {nullptr, "3601", 0},
        {nullptr, "1m", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file_line ? c.file_line : "-") +
                     (c.variable ? c.variable : "-"));
        write(kComplete + (c.file_line ? c.file_line : ""));
        if (c.variable)
            set_variable("VUZURE_NETWORK_TIMEOUT", c.variable);
        if (c.seconds > 0) {
            EXPECT_EQ(load().NetworkTimeout, std::chrono::seconds(c.seconds));
        } else {
            EXPECT_NE(failure().find("'NetworkTimeout' deve ser um número de segundos de 1 a 3600"),
                      std::string::npos);
        }
        unset_variable("VUZURE_NETWORK_TIMEOUT");
    }
}

TEST_F(SettingsFile, BlankVariableLeavesTheFileValue) {
    // Each case sets one variable against this file. A value made only of spaces, tabs, line ends
    // or control bytes counts as unset, while " outra " is kept with its spaces.
    const std::string file = kComplete + "ReleaseKeys=chaveDoArquivo\nDbUser=ERPFILE\n"
                                         "FtpMode=passive\nNetworkTimeout=7\n"
                                         "SharedFolder=\\\\servidor\\vog\n";
    const struct {
        const char* variable;
        const char* value;
        // Captureless lambdas convert to this function pointer, so each case picks its own field
        // while the array keeps one element type.
        std::string (*read)(const Settings&);
        std::string expected;
    } cases[] = {
        {"VUZURE_RELEASE_KEYS", "", [](const Settings& s) { return s.ReleaseKeys; },
         "chaveDoArquivo"},
        {"VUZURE_RELEASE_KEYS", " ", [](const Settings& s) { return s.ReleaseKeys; },
         "chaveDoArquivo"},
        {"VUZURE_RELEASE_KEYS", "\t\r\n \x01", [](const Settings& s) { return s.ReleaseKeys; },
         "chaveDoArquivo"},
        {"VUZURE_RELEASE_KEYS", " outra ", [](const Settings& s) { return s.ReleaseKeys; },
         " outra "},
        {"VUZURE_SHARED_FOLDER", " ", [](const Settings& s) { return s.SharedFolder; },
         "\\\\servidor\\vog"},
        {"VUZURE_SHARED_FOLDER", "S:\\vog", [](const Settings& s) { return s.SharedFolder; },
         "S:\\vog"},
        {"VUZURE_DB_USER", "  ", [](const Settings& s) { return s.DbUser; }, "ERPFILE"},
        {"VUZURE_FTP_HOST", "\t", [](const Settings& s) { return s.FtpHost; }, "127.0.0.1"},
        {"VUZURE_FTP_MODE", " ",
         [](const Settings& s) {
             // The mode is mapped to a string so this case fits the shared read signature.
             return std::string(s.FtpMode == FtpModeSetting::Passive ? "P" : "?");
         },
         "P"},
        {"VUZURE_NETWORK_TIMEOUT", " \r\n",
         [](const Settings& s) { return std::to_string(s.NetworkTimeout.count()); }, "7"},
    };
    write(file);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "='" + c.value + "'");
        set_variable(c.variable, c.value);
        EXPECT_EQ(c.read(load()), c.expected);
        unset_variable(c.variable);
    }
    // Nor does a blank variable stand in for a required value the file lacks.
    write("UpdateSite=http://x/\nSupportAddress=s\nFtpHost=h\nFtpUser=u\nDbPassword=d\n");
    // The file lacks FtpPassword, and a blank variable must not supply it.
    set_variable("VUZURE_FTP_PASSWORD", " ");
    EXPECT_NE(failure().find("'FtpPassword' ausente"), std::string::npos);
}

} // namespace
