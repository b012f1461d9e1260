#include "update/swap_step.hpp"

#include "core/error.hpp"
#include "core/text.hpp"
#include "core/utf8_path.hpp"
#include "log/update_log.hpp"
#include "platform/ansi_code_page.hpp"
#include "platform/file_attributes.hpp"
#include "platform/file_sha256.hpp"
#include "platform/local_time.hpp"
#include "platform/output_file.hpp"
#include "platform/script_launcher.hpp"
#include "update/package_download.hpp"
#include "update/swap_journal.hpp"
#include "update/swap_names.hpp"
#include "update/swap_recovery.hpp"
#include "update/swap_script.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <system_error>

namespace vuz::update {

namespace {

bool batch_dialect() {
    return platform::script_dialect() == platform::ScriptDialect::Batch;
}

const char* script_name() {
    return batch_dialect() ? kBatchScriptName : kShellScriptName;
}

std::string script_text(const SwapScriptInput& in) {
    return batch_dialect() ? batch_script(in) : shell_script(in);
}

// The full path of the folder the script is written to (the current directory), when a
// batch script can name it; empty otherwise, and the script goes by its own name there.
std::string script_folder() {
    if (!batch_dialect())
        return std::string();
    std::error_code ec;
    const std::string script =
        path_utf8(std::filesystem::absolute(utf8_path(kBatchScriptName), ec));
    const auto slash = script.find_last_of('\\');
    if (ec || slash == std::string::npos)
        return std::string();
    const std::string folder = script.substr(0, slash + 1);
    for (unsigned char c : folder)
        if (c < 32 || c == '"')
            return std::string();
    return platform::to_oem_code_page(folder) ? folder : std::string();
}

SwapScriptInput script_input(const RunContext& ctx, const std::string& exe_path,
                             const std::string& log_file) {
    SwapScriptInput in;
    in.AppFolder = ctx.AppFolder;
    in.TargetExe = ctx.TargetExe;
    in.PackageName = ctx.PackageName;
    in.stamp = time_stamp(platform::local_now());
    in.updater_path = exe_path;
    in.log_file = log_file;
    in.script_folder = script_folder();
    return in;
}

Error cannot_create(const std::string& file_name) {
    return Error("Cannot create file \"" + file_name + "\". " + std::strerror(errno));
}

bool taken(const std::string& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(utf8_path(path), ec).type() !=
           std::filesystem::file_type::not_found;
}

// Six hex digits after the stamp: two runs within one minute still differ.
std::string run_id(const std::string& stamp) {
    static const char digits[] = "0123456789abcdef";
    std::random_device random;
    std::string id = stamp + "_";
    for (int i = 0; i < 6; ++i)
        id += digits[random() % 16];
    return id;
}

std::string temp_folder(const RunContext& ctx) {
    return ctx.AppFolder + "TEMP" + static_cast<char>(std::filesystem::path::preferred_separator);
}

} // namespace

ClaimedPackage::ClaimedPackage(const RunContext& ctx)
    : temp_(temp_folder(ctx)), downloaded_(downloaded_package_name(ctx.PackageName)) {
    const std::string own =
        run_package_name(ctx.PackageName, run_id(time_stamp(platform::local_now())));
    std::error_code ec;
    std::filesystem::rename(utf8_path(temp_ + downloaded_), utf8_path(temp_ + own), ec);
    if (ec) {
        log::record("Pacote: " + downloaded_ + " fica com o seu nome em TEMP: " + ec.message());
        name_ = downloaded_;
    } else {
        log::record("Pacote: " + downloaded_ + " baixado passa a " + own + " em TEMP");
        name_ = own;
    }
    path_ = temp_ + name_;
    hold_.hold(path_);
}

void ClaimedPackage::give_back() noexcept {
    hold_.release();
    if (name_ == downloaded_)
        return;
    try {
        std::error_code ec;
        std::filesystem::rename(utf8_path(path_), utf8_path(temp_ + downloaded_), ec);
        if (!ec) {
            name_ = downloaded_;
            path_ = temp_ + name_;
        }
    } catch (...) {
    }
}

void ClaimedPackage::discard() noexcept {
    hold_.release();
    try {
        std::error_code ignored;
        std::filesystem::remove(utf8_path(path_), ignored);
    } catch (...) {
    }
}

void write_script_file(const std::string& file_name, const std::string& bytes) {
    auto out = platform::open_output_file(file_name, platform::WriteMode::Truncate);
    if (*out)
        out->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (*out)
        out->flush();
    if (!*out)
        throw cannot_create(file_name);
}

std::string free_backup_name(const std::string& app_folder, const std::string& target_exe,
                             const std::string& stamp) {
    const std::string first = backup_name(target_exe, stamp);
    if (!taken(app_folder + first))
        return first;
    const std::string stem = first.substr(0, first.size() - 4); // without ".exe"
    for (int n = 2;; ++n) {
        const std::string name = stem + "_" + std::to_string(n) + ".exe";
        if (!taken(app_folder + name))
            return name;
    }
}

void check_swap_context(const RunContext& ctx, const std::string& exe_path,
                        const std::string& log_file) {
    check_file_name(ctx.TargetExe);
    check_file_name(ctx.PackageName);
    // The package passes through the installation folder under its own name: a file of
    // the installation there (ConfigPersonal.ini) would be overwritten, then lost.
    // The package an interrupted swap of ours left there, as its record shows, is no file of
    // the installation: the next swap moves over it.
    if (upper_az(ctx.PackageName) != upper_az(ctx.TargetExe) &&
        taken(ctx.AppFolder + ctx.PackageName) &&
        !is_recorded_package(ctx.AppFolder, ctx.PackageName))
        throw Error("O pacote \"" + ctx.PackageName +
                    "\" tem o nome de um arquivo da instalação; nada foi alterado.");
    // Building the text checks the folder, the paths and the code page.
    script_text(script_input(ctx, exe_path, log_file));

    // Open the file as the step will, without changing one that is there already.
    const std::string name = script_name();
    const bool existed = taken(name);
    {
        auto probe = platform::open_output_file(name, platform::WriteMode::Append);
        if (!*probe)
            throw cannot_create(name);
    }
    if (!existed) {
        std::error_code ignored;
        std::filesystem::remove(utf8_path(name), ignored);
    }
}

void write_and_start_swap_script(const RunContext& ctx, const std::string& exe_path,
                                 const std::string& log_file,
                                 const platform::FolderLock* folder_lock, ClaimedPackage* claimed) {
    // Refused names stop the step before anything is touched.
    check_file_name(ctx.TargetExe);
    check_file_name(ctx.PackageName);

    platform::clear_file_attributes(exe_path);

    SwapScriptInput in = script_input(ctx, exe_path, log_file);
    in.backup = free_backup_name(ctx.AppFolder, ctx.TargetExe, in.stamp);
    const std::string name = script_name();
    std::optional<ClaimedPackage> own;
    if (!claimed)
        claimed = &own.emplace(ctx);
    in.package_in_temp = claimed->name();
    try {
        // What the package is, so that a start after a power cut knows it again. A package
        // that is gone has nothing to record: the script meets it missing.
        SwapJournal journal{ctx.TargetExe, in.backup, claimed->name(), ctx.PackageName, 0, {},
                            "iniciado"};
        std::error_code ec;
        journal.size = std::filesystem::file_size(utf8_path(claimed->path()), ec);
        if (!ec) {
            journal.sha256 = platform::file_sha256(claimed->path());
            in.journal = swap_journal_path(ctx.AppFolder);
        }
        write_script_file(name, script_text(in));
        if (!in.journal.empty())
            write_swap_journal(ctx.AppFolder, journal);
    } catch (...) {
        claimed->give_back();
        throw;
    }
    // By its full path: a search would try the updater's own folder first.
    std::error_code ec;
    const std::string script_path = path_utf8(std::filesystem::absolute(utf8_path(name), ec));
    if (ec || !platform::start_script_hidden(script_path, folder_lock, &claimed->hold())) {
        if (!in.journal.empty())
            remove_swap_journal(ctx.AppFolder);
        claimed->give_back();
        throw Error("O sistema não iniciou o script de atualização \"" + name +
                    "\"; o programa não foi substituído.");
    }
    log::record("Script de troca " + name + " iniciado: " + ctx.TargetExe + " passa a " +
                in.backup + " e o pacote de TEMP toma o seu lugar");
}

} // namespace vuz::update
