/*
 * Derives the names and the TEMP path the downloaded package takes. For example, "setup.exe"
 * becomes "setup.tmp", and with run id "7" it becomes "setup_7.tmp".
 */
#include "update/package_download.hpp"
#include "update/swap_names.hpp"

#include <filesystem>

namespace vuz::update {

std::string downloaded_package_name(const std::string& package_name) {
    const auto dot = package_name.rfind('.');
    return (dot == std::string::npos ? package_name : package_name.substr(0, dot)) + ".tmp";
}

std::string run_package_name(const std::string& package_name, const std::string& run_id) {
    const std::string downloaded = downloaded_package_name(package_name);
    // Drops the 4 characters of ".tmp" so the run id sits before the extension.
    return downloaded.substr(0, downloaded.size() - 4) + "_" + run_id + ".tmp";
}

std::string package_destination(const RunContext& ctx) {
    check_file_name(ctx.PackageName);
    return ctx.AppFolder + "TEMP" + static_cast<char>(std::filesystem::path::preferred_separator) +
           downloaded_package_name(ctx.PackageName);
}

} // namespace vuz::update
