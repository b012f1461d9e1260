/*
 * Turns a program file's fixed version resource into a dotted four-part text. Each part is one
 * 16-bit half of the two 32-bit version words, high half first. A file without a readable version
 * gives the empty text.
 */
#include "version/file_version.hpp"

#include "platform/module_path.hpp"

namespace vuz {

std::string version_text(const platform::FixedFileVersion& v) {
    return std::to_string(v.FileVersionMS >> 16) + "." + std::to_string(v.FileVersionMS & 0xFFFF) +
           "." + std::to_string(v.FileVersionLS >> 16) + "." +
           std::to_string(v.FileVersionLS & 0xFFFF);
}

std::string versaoarquivo(const std::string& path) {
    const auto version = platform::read_fixed_file_version(path);
    return version ? version_text(*version) : std::string();
}

std::string versaoatualizador(const std::string& app_folder) {
    const std::string module = platform::module_file_name();
    const auto slash = module.find_last_of(platform::path_separator());
    // Only the running module's file name is kept; the folder always comes from app_folder.
    const std::string file_name = slash == std::string::npos ? module : module.substr(slash + 1);
    return versaoarquivo(app_folder + file_name);
}

} // namespace vuz
