/*
 * Builds the Settings from "Key=Value" lines in a file in the program's folder, where any key may
 * be replaced by its environment variable. read_file turns the file into a map of names to values
 * and refuses malformed lines, unknown keys and repeated keys. load_settings resolves LogFile by
 * its own rule, then walks kKeys and takes each value through optional_value, where the
 * environment wins over the file. It stores text through the key's member pointer, or parses the
 * port, and reads FtpMode and NetworkTimeout last. Every refusal is a vuz::Error that names where
 * the value came from, never the value of a secret.
 */
#include "core/settings.hpp"

#include "core/error.hpp"
#include "core/text.hpp"
#include "core/utf8_path.hpp"

#include <array>
#include <fstream>
#include <map>
#include <optional>

namespace vuz {
namespace {

const char* const kFileName = "VUZure_zidarivozi.settings";

// One setting: its name in the file, its environment variable, whether a value must exist, and the
// Settings member a text value is written to, so a new text setting needs only a row in kKeys.
struct Key {
    const char* name;
    const char* variable;
    bool required;
    std::string Settings::*text; // null for FtpPort, the one number
};

// load_settings walks these rows in this order, so when several required values are missing, the
// error names the first one in this list.
const std::array<Key, 10> kKeys{{
    {"UpdateSite", "VUZURE_UPDATE_SITE", true, &Settings::UpdateSite},
    {"SupportAddress", "VUZURE_SUPPORT_ADDRESS", true, &Settings::SupportAddress},
    {"FtpHost", "VUZURE_FTP_HOST", true, &Settings::FtpHost},
    {"FtpPort", "VUZURE_FTP_PORT", false, nullptr},
    {"FtpUser", "VUZURE_FTP_USER", true, &Settings::FtpUser},
    {"FtpPassword", "VUZURE_FTP_PASSWORD", true, &Settings::FtpPassword},
    {"DbUser", "VUZURE_DB_USER", false, &Settings::DbUser},
    {"DbPassword", "VUZURE_DB_PASSWORD", true, &Settings::DbPassword},
    {"ReleaseKeys", "VUZURE_RELEASE_KEYS", false, &Settings::ReleaseKeys},
    {"SharedFolder", "VUZURE_SHARED_FOLDER", false, &Settings::SharedFolder},
}};

// FtpMode is read on its own below: it is a choice, not a text; so is NetworkTimeout, a
// number of seconds.
const Key kFtpModeKey{"FtpMode", "VUZURE_FTP_MODE", false, nullptr};
const Key kTimeoutKey{"NetworkTimeout", "VUZURE_NETWORK_TIMEOUT", false, nullptr};

// Only decides which names the file may hold; LogFile is in no Key and is accepted separately by
// read_file.
const Key* find_key(const std::string& name) {
    if (name == kFtpModeKey.name)
        return &kFtpModeKey;
    if (name == kTimeoutKey.name)
        return &kTimeoutKey;
    for (const Key& key : kKeys)
        if (name == key.name)
            return &key;
    return nullptr;
}

// Reads "Key=Value" lines. A message quotes a line's number and key, never its value,
// since a value may be a password.
std::map<std::string, std::string> read_file(const std::string& path, bool& found) {
    std::map<std::string, std::string> values;
    // A file that cannot be opened gives an empty map and found false, so required values may
    // still come from the environment alone.
    std::ifstream in(utf8_path(path), std::ios::binary);
    found = static_cast<bool>(in);
    if (!found)
        return values;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // A UTF-8 byte order mark is stripped only from the first line, where an editor puts it.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0)
            line.erase(0, 3);
        const std::string text = trim_ctl(line);
        // Trimming comes first, so an indented "#" or ";" line is a comment too; a CR left by the
        // binary read is a control character and is trimmed away.
        if (text.empty() || text[0] == '#' || text[0] == ';')
            continue;
        const auto equals = text.find('=');
        const std::string where =
            "Arquivo de configurações " + path + ", linha " + std::to_string(number);
        if (equals == std::string::npos)
            throw Error(where + ": esperava Chave=Valor");
        const std::string name = trim_ctl(text.substr(0, equals));
        if (!find_key(name) && name != "LogFile")
            throw Error(where + ": chave desconhecida '" + name + "'");
        // Names are compared exactly, so "ftphost" is an unknown key, and "FtpHost" twice is
        // refused rather than letting the later line win.
        if (!values.emplace(name, trim_ctl(text.substr(equals + 1))).second)
            throw Error(where + ": chave '" + name + "' repetida");
    }
    // Reaching the end of the file ends the loop normally; only a failed read throws.
    if (in.bad())
        throw Error("Arquivo de configurações " + path + " não pôde ser lido");
    return values;
}

// At most five digits keeps the sum below 100000, so it cannot overflow; "8021" gives 8021, while
// "0", "65536", "+21" and " 21" are refused.
uint16_t parse_port(const std::string& text, const std::string& source) {
    uint32_t value = 0;
    bool ok = !text.empty() && text.size() <= 5;
    for (char c : text) {
        if (c < '0' || c > '9')
            ok = false;
        else
            value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (!ok || value == 0 || value > 65535)
        throw Error(source + ": 'FtpPort' deve ser um número de 1 a 65535, não '" + text + "'");
    return static_cast<uint16_t>(value);
}

// The same digit rule with at most four digits: "90" gives 90 seconds, while "0" and "3601" are
// refused.
std::chrono::seconds parse_timeout(const std::string& text, const std::string& source) {
    uint32_t value = 0;
    bool ok = !text.empty() && text.size() <= 4;
    for (char c : text) {
        if (c < '0' || c > '9')
            ok = false;
        else
            value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (!ok || value == 0 || value > 3600)
        throw Error(source +
                    ": 'NetworkTimeout' deve ser um número de segundos de 1 a 3600, não '" + text +
                    "'");
    return std::chrono::seconds(value);
}

// The value of `key` from the environment or the file, with where it came from. A variable
// holding only blanks counts as unset: "set NAME= " in a batch file, or an empty value a
// service manager hands down, must not silently replace what the file says (an empty
// ReleaseKeys would turn verification off).
std::optional<std::string> optional_value(const Key& key,
                                          const std::map<std::string, std::string>& values,
                                          const EnvironmentLookup& environment,
                                          const std::string& path, std::string& source) {
    // An empty value in the file counts as missing. An environment value replaces it only when it
    // holds more than blanks, and it is then kept untrimmed, with the variable's name as the
    // source.
    std::optional<std::string> value;
    source = "Arquivo de configurações " + path;
    if (auto it = values.find(key.name); it != values.end() && !it->second.empty())
        value = it->second;
    if (auto env = environment(key.variable); env && !trim_ctl(*env).empty()) {
        value = *env;
        source = "Variável de ambiente " + std::string(key.variable);
    }
    return value;
}

bool starts_with_http(const std::string& url) {
    return upper_az(url.substr(0, 7)) == "HTTP://";
}

// The log's file. Unlike the other keys, an empty value counts: it turns the log off.
std::string log_file(const std::map<std::string, std::string>& values,
                     const std::string& app_folder, const EnvironmentLookup& environment) {
    // Unlike optional_value, any value the lookup returns replaces the file's value, even a blank
    // one, which trims to empty and turns the log off.
    std::string value = app_folder + "VUZure_zidarivozi.log";
    if (auto it = values.find("LogFile"); it != values.end())
        value = it->second;
    if (auto env = environment("VUZURE_LOG_FILE"))
        value = trim_ctl(*env);
    if (value.empty())
        return value;
    const bool absolute =
        value[0] == '/' || value[0] == '\\' || (value.size() > 1 && value[1] == ':');
    return absolute ? value : app_folder + value;
}

} // namespace

std::vector<std::string> secret_settings(const Settings& settings) {
    return {settings.FtpPassword, settings.DbPassword};
}

bool is_secret_variable(const std::string& name) {
    // The name is upper-cased first, so "vuzure_ftp_password" is secret, while "VUZURE_FTP_USER"
    // is not.
    const std::string upper = upper_az(name);
    return (upper.rfind("VUZURE_", 0) == 0 && upper.find("PASSWORD") != std::string::npos) ||
           upper == "ISC_PASSWORD";
}

Settings load_settings(const std::string& app_folder, const EnvironmentLookup& environment) {
    const std::string path = app_folder + kFileName;
    bool found = false;
    std::map<std::string, std::string> values = read_file(path, found);
    Settings settings;
    settings.LogFile = log_file(values, app_folder, environment);
    for (const Key& key : kKeys) {
        std::string source;
        const std::optional<std::string> value =
            optional_value(key, values, environment, path, source);
        // A missing optional key leaves the default of Settings, such as FtpPort 21 or DbUser
        // "SYSDBA". The error adds "(não encontrado)" when the file could not be opened.
        if (!value) {
            if (key.required)
                throw Error("Configuração '" + std::string(key.name) +
                            "' ausente: defina-a no arquivo " + path +
                            (found ? "" : " (não encontrado)") + " ou na variável de ambiente " +
                            key.variable);
            continue;
        }
        // Within kKeys, only the FtpPort row has a null member pointer.
        if (key.text)
            settings.*key.text = *value;
        else
            settings.FtpPort = parse_port(*value, source);
        if (key.text == &Settings::UpdateSite &&
            (!starts_with_http(*value) || value->back() != '/'))
            throw Error(source + ": 'UpdateSite' deve começar com http:// e terminar com /");
    }
    {
        std::string source;
        if (const auto mode = optional_value(kFtpModeKey, values, environment, path, source)) {
            // Letter case is ignored, so "Passive" is accepted; a value that is not one of the
            // three choices throws with its source.
            const std::string m = upper_az(*mode);
            if (m == "ACTIVE")
                settings.FtpMode = FtpModeSetting::Active;
            else if (m == "PASSIVE")
                settings.FtpMode = FtpModeSetting::Passive;
            else if (m == "AUTO")
                settings.FtpMode = FtpModeSetting::Auto;
            else
                throw Error(source + ": 'FtpMode' deve ser active, passive ou auto, não '" + *mode +
                            "'");
        }
    }
    {
        std::string source;
        // The timeout is trimmed before parsing, so an environment value like "30 " is accepted,
        // whereas parse_port gets the value untrimmed.
        if (auto timeout = optional_value(kTimeoutKey, values, environment, path, source))
            settings.NetworkTimeout = parse_timeout(trim_ctl(*timeout), source);
    }
    return settings;
}

} // namespace vuz
