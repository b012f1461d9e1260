#include "core/base64.hpp"
#include "core/error.hpp"
#include "core/text.hpp"
#include "core/utf8_path.hpp"
#include "database/erp_database.hpp"
#include "platform/file_sha256.hpp"
#include "publish/commands.hpp"
#include "publish/compressed_files.hpp"
#include "publish/options.hpp"
#include "publish/published_files.hpp"
#include "publish/site_texts.hpp"
#include "release/signed_file.hpp"
#include "update/package_check.hpp"
#include "version/file_version.hpp"
#include "version/self_check.hpp"
#include "version/version_number.hpp"

#include <filesystem>

namespace vuz::publish {

namespace {

namespace fs = std::filesystem;

struct Published {
    std::string name, path;
};

// Reads a file back as the updater would receive it and checks its signature with the public
// half of the key that signed it.
std::string signed_bytes(const release::ReleaseKeys& keys, const Published& file) {
    const std::string bytes = read_whole_file(file.path);
    const std::string sig_path = release::signature_file_name(file.path);
    std::optional<std::string> signature;
    if (fs::exists(utf8_path(sig_path)))
        signature = read_whole_file(sig_path);
    release::require_signature(keys, file.name, release::signed_digest(file.name, bytes),
                               signature);
    return bytes;
}

} // namespace

int release_command(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err) {
    const Options o(arguments,
                    {"key", "program", "target", "package", "version-file", "script", "tag",
                     "notes", "site", "ftp"},
                    {"previous"});
    const SigningKey key = SigningKey::load(o.required("key"));
    const release::ReleaseKeys keys(base64_encode(key.public_key_der()));
    const std::string program = o.required("program");
    const std::string target = o.required("target");
    const std::string package = o.value_or("package", kDefaultPackage);
    const std::string version_file = o.value_or("version-file", kDefaultVersionFile);
    require_plain_name(target, "target");
    require_plain_name(package, "package");
    require_plain_name(version_file, "version-file");
    const fs::path site = utf8_path(o.required("site"));
    const fs::path ftp = utf8_path(o.required("ftp"));
    if (o.optional("script").has_value() != o.optional("tag").has_value())
        throw Error("--script e --tag vão juntos: a tag nomeia o script");

    const std::string version_text = versaoarquivo(program);
    if (version_text.empty())
        throw Error("O programa " + program + " não traz versão de arquivo");
    const int32_t number = VersionNumber(version_text);
    // Read before anything is written: a wrong one stops the release with nothing changed.
    const std::vector<PreviousProgram> previous = read_previous_programs(o.all("previous"));

    std::string tag;
    std::string script_name;
    if (auto given = o.optional("tag")) {
        tag = trim_ctl(upper_az(*given));
        if (tag.substr(0, 4) != "BASE")
            throw Error("A tag \"" + tag +
                        "\" não começa com BASE: o atualizador não buscaria "
                        "o script");
        if (upper_az(target) != "VOG.EXE")
            std::fprintf(err,
                         "Aviso: o atualizador só roda o script do banco para VOG.exe, não "
                         "para %s\n",
                         target.c_str());
        script_name = db::database_script_name(tag);
    }
    const std::string notes = o.optional("notes") ? read_whole_file(*o.optional("notes")) : "";

    fs::create_directories(site);
    fs::create_directories(ftp);
    std::vector<Published> site_files;

    const Published version{version_file, path_utf8(site / version_file)};
    write_whole_file(version.path, version_file_text(number, tag, notes));
    write_signature(key, version.name, version.path);
    site_files.push_back(version);

    if (!script_name.empty()) {
        const Published script{script_name, path_utf8(site / script_name)};
        write_whole_file(script.path,
                         site_text(read_whole_file(*o.optional("script")), "O script do banco"));
        write_signature(key, script.name, script.path);
        for (const std::string& warning :
             script_warnings(split_crlf(latin1_to_utf8(read_whole_file(script.path)))))
            std::fprintf(err, "Aviso: %s: %s\n", script_name.c_str(), warning.c_str());
        site_files.push_back(script);
    }

    const Published updater{version::kUpdaterVersionFile,
                            path_utf8(site / version::kUpdaterVersionFile)};
    const bool has_updater_file = fs::exists(utf8_path(updater.path));
    if (has_updater_file) {
        write_signature(key, updater.name, updater.path);
        site_files.push_back(updater);
    }

    const std::string package_path = path_utf8(ftp / package);
    fs::copy_file(utf8_path(program), utf8_path(package_path),
                  fs::copy_options::overwrite_existing);
    const std::string digest = platform::file_sha256(package_path);
    write_whole_file(package_path + ".sha256", digest + "  " + package + "\n");
    write_signature(key, package, package_path);

    // Read everything back and check it as the updater will.
    for (const Published& file : site_files)
        signed_bytes(keys, file);
    const VersionFileFacts facts = read_version_file(latin1_to_utf8(signed_bytes(keys, version)));
    if (facts.number != number || facts.tag != tag)
        throw Error("O arquivo de versão lido de volta não traz " + std::to_string(number));
    update::PackageFacts package_facts;
    package_facts.path = package_path;
    package_facts.package_name = package;
    package_facts.reported_size = static_cast<int64_t>(fs::file_size(utf8_path(package_path)));
    package_facts.published_version = number;
    package_facts.sha256 = update::parse_sha256_file(read_whole_file(package_path + ".sha256"));
    package_facts.keys = &keys;
    package_facts.signature = read_whole_file(package_path + ".sig");
    update::verify_package(package_facts);
    const PublishedCompressed compressed = publish_compressed(key, keys, ftp, package, previous);

    std::fprintf(out, "Versão %s (%d) de %s publicada e conferida:\n", version_text.c_str(), number,
                 target.c_str());
    for (const Published& file : site_files)
        std::fprintf(out, "  site: %s e %s.sig\n", file.path.c_str(), file.path.c_str());
    std::fprintf(out, "  ftp:  %s, %s.sha256 e %s.sig\n", package_path.c_str(),
                 package_path.c_str(), package_path.c_str());
    print_compressed(out, package_path, compressed);
    if (!has_updater_file)
        std::fprintf(err,
                     "Aviso: %s não está na pasta do site; quando for publicado, assine-o "
                     "com outro release\n",
                     version::kUpdaterVersionFile);
    if (upper_az(target) != "VOG.EXE" &&
        (package == kDefaultPackage || version_file == kDefaultVersionFile))
        std::fprintf(err,
                     "Aviso: %s usa o pacote ou o arquivo de versão de VOG.exe; o ERP chama "
                     "o atualizador com /C pacote arquivo-de-versão %s\n",
                     target.c_str(), target.c_str());
    return 0;
}

} // namespace vuz::publish
