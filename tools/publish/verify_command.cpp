#include "core/error.hpp"
#include "core/settings.hpp"
#include "core/text.hpp"
#include "core/utf8_path.hpp"
#include "database/erp_database.hpp"
#include "net/ftp_client.hpp"
#include "net/http_client.hpp"
#include "net/url.hpp"
#include "platform/environment.hpp"
#include "publish/commands.hpp"
#include "publish/compressed_files.hpp"
#include "publish/options.hpp"
#include "publish/published_files.hpp"
#include "publish/site_texts.hpp"
#include "release/release_keys.hpp"
#include "release/signed_fetch.hpp"
#include "update/package_check.hpp"
#include "update/package_checksum.hpp"
#include "update/package_signature.hpp"
#include "version/self_check.hpp"
#include "version/version_number.hpp"

#include <filesystem>
#include <random>

namespace vuz::publish {

namespace {

namespace fs = std::filesystem;

// A folder of its own for the package, removed with it. Created, not found: a name already
// there (another run's, or planted) is never used.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::random_device random;
        for (int attempt = 0; attempt < 16; ++attempt) {
            const fs::path candidate =
                fs::temp_directory_path() /
                ("vuzure-publish-" + std::to_string(random()) + "-" + std::to_string(random()));
            std::error_code error;
            if (fs::create_directory(candidate, error)) {
                fs::permissions(candidate, fs::perms::owner_all, error);
                path_ = candidate;
                return;
            }
        }
        throw Error("Não foi possível criar uma pasta temporária");
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// The updater's settings for the FTP account (VUZure_zidarivozi.settings in the current
// folder, or the environment), with the site, the server and the keys of the command line.
Settings verify_settings(const std::string& site, const std::string& host, const std::string& port,
                         const std::string& keys) {
    const auto lookup = [&](const std::string& name) -> std::optional<std::string> {
        if (name == "VUZURE_UPDATE_SITE")
            return site;
        if (name == "VUZURE_FTP_HOST")
            return host;
        if (name == "VUZURE_FTP_PORT")
            return port;
        if (name == "VUZURE_RELEASE_KEYS")
            return keys;
        auto value = platform::environment_variable(name);
        // Not needed to check a release, but required of an installation.
        if ((!value || value->empty()) &&
            (name == "VUZURE_SUPPORT_ADDRESS" || name == "VUZURE_DB_PASSWORD"))
            return std::string("-");
        return value;
    };
    return load_settings(path_utf8(fs::current_path()) + "/", lookup);
}

} // namespace

int verify_command(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err) {
    const Options o(arguments, {"keys", "site", "ftp", "target", "package", "version-file"},
                    {"previous"});
    const std::string keys_text = o.required("keys");
    const release::ReleaseKeys keys(keys_text);
    std::string site = o.required("site");
    if (!site.ends_with("/"))
        site += "/";
    const std::string server = o.required("ftp");
    const auto colon = server.rfind(':');
    const std::string host = colon == std::string::npos ? server : server.substr(0, colon);
    const std::string port = colon == std::string::npos ? "21" : server.substr(colon + 1);
    const std::string target = o.required("target");
    const std::string package = o.value_or("package", kDefaultPackage);
    const std::string version_file = o.value_or("version-file", kDefaultVersionFile);
    require_plain_name(package, "package");
    require_plain_name(version_file, "version-file");
    const Settings settings = verify_settings(site, host, port, keys_text);
    const std::vector<PreviousProgram> previous = read_previous_programs(o.all("previous"));

    net::HttpClient http;
    const std::string updater_url = settings.UpdateSite + version::kUpdaterVersionFile;
    try {
        const std::string text =
            release::fetch_release_text(http, updater_url, version::kUpdaterVersionFile, settings);
        std::fprintf(out, "%s: assinatura conferida, versão publicada %d\n",
                     version::kUpdaterVersionFile, StrToInt(split_crlf(text)[0]));
    } catch (const Error& e) {
        // The self-check is silent when the file is missing; a bad one is a fault.
        if (std::string(e.what()).starts_with("Arquivo "))
            throw;
        std::fprintf(err, "Aviso: %s: %s\n", version::kUpdaterVersionFile, e.what());
    }

    const VersionFileFacts facts = read_version_file(release::fetch_release_text(
        http, settings.UpdateSite + version_file, version_file, settings));
    std::fprintf(out, "%s: assinatura conferida, versão publicada %d, tag \"%s\"\n",
                 version_file.c_str(), facts.number, facts.tag.c_str());

    if (facts.tag.substr(0, 4) == "BASE" && upper_az(target) == "VOG.EXE") {
        const std::string script = db::database_script_name(facts.tag);
        const std::string text = release::fetch_release_text(
            http, net::resolve_url(updater_url, script), script, settings);
        std::fprintf(out, "%s: assinatura conferida\n", script.c_str());
        for (const std::string& warning : script_warnings(split_crlf(text)))
            std::fprintf(err, "Aviso: %s: %s\n", script.c_str(), warning.c_str());
    }

    ScratchFolder scratch;
    const std::string destination = path_utf8(scratch.path() / package);
    net::FtpClient ftp;
    ftp.Connect({settings.FtpHost, settings.FtpPort}, {settings.FtpUser, settings.FtpPassword},
                {settings.FtpMode == FtpModeSetting::Passive ? net::FtpDataMode::Passive
                 : settings.FtpMode == FtpModeSetting::Active
                     ? net::FtpDataMode::Active
                     : net::FtpDataMode::ActiveThenPassive});
    update::PackageFacts package_facts;
    package_facts.path = destination;
    package_facts.package_name = package;
    package_facts.published_version = facts.number;
    package_facts.keys = &keys;
    package_facts.sha256 = update::fetch_package_checksum(ftp, package, destination + ".sha256");
    package_facts.signature = update::fetch_package_signature(ftp, package, destination + ".sig");
    package_facts.signature_missing_reason = "o servidor FTP não a tem";
    package_facts.reported_size = ftp.Size(package);
    ftp.Get(package, destination);
    const std::vector<CompressedFile> compressed =
        fetch_compressed(ftp, package, package_facts.reported_size, scratch.path());
    ftp.Disconnect();
    update::verify_package(package_facts);
    std::fprintf(out, "%s: assinatura conferida, versão %d, %s\n", package.c_str(), facts.number,
                 package_facts.sha256 ? "SHA-256 conferido" : "sem arquivo .sha256");
    check_compressed(keys, compressed, destination, previous, out);
    std::fprintf(out, "Publicação de %s conferida.\n", target.c_str());
    return 0;
}

} // namespace vuz::publish
