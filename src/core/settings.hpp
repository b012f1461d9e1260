#pragma once
// The build's fixed values: read from "VUZure_zidarivozi.settings" beside the executable,
// each overridable by an environment variable (names in the README). Passwords are never
// part of a message or of any output.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vuz {

// How the FTP data connections are made. Auto: active first, passive when the server
// cannot connect back.
enum class FtpModeSetting { Active, Passive, Auto };

struct Settings {
    std::string UpdateSite; // "http://host[:port]/...", with a closing "/"
    std::string SupportAddress;
    std::string FtpHost;
    uint16_t FtpPort = 21;
    std::string FtpUser;
    std::string FtpPassword;
    std::string DbUser = "SYSDBA";
    std::string DbPassword;

    FtpModeSetting FtpMode = FtpModeSetting::Auto;

    // "NetworkTimeout" or VUZURE_NETWORK_TIMEOUT, in seconds (1 to 3600): the longest a fetch
    // from the site may take in all, and an FTP server may stay silent on a reply; a package
    // transfer fails when less than 1 KiB a second arrives over that many seconds.
    std::chrono::seconds NetworkTimeout{60};

    // The update log's file: "LogFile" or VUZURE_LOG_FILE, where an empty value turns the
    // log off; a relative path lies in the program's folder. Default: the program's folder +
    // "VUZure_zidarivozi.log".
    std::string LogFile;

    // The publisher's public keys, "ReleaseKeys" or VUZURE_RELEASE_KEYS: base64 DER
    // SubjectPublicKeyInfo of ECDSA P-256 keys, separated by commas. Empty: releases are not
    // verified. Read and checked where files are verified (src/release).
    std::string ReleaseKeys;

    // A folder every station of the site reaches (a mapped drive or a UNC path), "SharedFolder"
    // or VUZURE_SHARED_FOLDER: a release one station downloaded is taken from there by the
    // others. Empty: not used. Only with ReleaseKeys, since nothing else vouches for its files.
    std::string SharedFolder;
};

// The value of an environment variable, or nothing when it is not set. The caller hands in
// the system's own lookup, so that this layer stays free of any platform.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The values of every setting marked secret, for the log to remove wherever they appear.
std::vector<std::string> secret_settings(const Settings& settings);

// Whether an environment variable holds a secret no other program may receive: the
// updater's passwords (any VUZURE_ name holding PASSWORD) and the Firebird client's
// ISC_PASSWORD. Letter case is ignored, as Windows ignores it.
bool is_secret_variable(const std::string& name);

// Throws vuz::Error naming the file and the key when the file is malformed or a required
// value is missing.
Settings load_settings(const std::string& app_folder, const EnvironmentLookup& environment);

} // namespace vuz
