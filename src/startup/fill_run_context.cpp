/*
 * Fills the run context from the command line and the running program. The package, the version
 * URL and the target come from "/C" arguments or from fixed defaults. The updater's folder comes
 * from the module path, along with the 1-based character position of the first blank in it, and
 * the version number comes from the installed target. The short overload takes the module path and
 * the separator from the platform.
 */
#include "startup/fill_run_context.hpp"

#include "core/text.hpp"
#include "platform/module_path.hpp"
#include "platform/regular_file.hpp"
#include "startup/command_line.hpp"
#include "version/file_version.hpp"
#include "version/version_number.hpp"

namespace vuz {
namespace {

// Counted in characters, not in UTF-8 bytes, as a user reads the folder's name.
int32_t first_blank_position(const std::string& text) {
    // UTF-8 continuation bytes (10xxxxxx) are not counted: in "C:\Pá gina" the blank is character
    // 6, though it is byte 7. A result of 0 means there is no blank.
    int32_t position = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80)
            ++position;
        if (c == ' ')
            return position;
    }
    return 0;
}

} // namespace

void fill_run_context(RunContext& context, const std::string& update_site,
                      const std::vector<std::string>& arguments,
                      const std::string& module_file_name, char separator) {
    context.PackageName = "VOG.tmp";
    context.VersionUrl = update_site + "vVUZure.ini";
    context.TargetExe = "VOG.exe";
    // Only the first argument decides, compared after upper_az, so "/c" selects the same as "/C".
    if (upper_az(argument(arguments, 1)) == "/C") {
        // A missing argument gives the empty text, not the default.
        context.PackageName = argument(arguments, 2);
        context.VersionUrl = update_site + argument(arguments, 3);
        context.TargetExe = argument(arguments, 4);
    }

    const auto last = module_file_name.rfind(separator);
    // The trailing separator is kept, so "C:\App\vuz.exe" gives "C:\App\" and AppFolder +
    // TargetExe is a full path; with no separator the folder is empty.
    context.AppFolder =
        last == std::string::npos ? std::string() : module_file_name.substr(0, last + 1);

    context.BlankPos = first_blank_position(context.AppFolder);

    // Set first, so that a conversion that throws below leaves 0 rather than an earlier value.
    context.LocalVersion = 0;
    const std::string target = context.AppFolder + context.TargetExe;
    // A missing target, or a directory with that name, leaves the version at 0.
    if (platform::is_regular_file(target))
        context.LocalVersion = VersionNumber(versaoarquivo(target));
}

void fill_run_context(RunContext& context, const std::string& update_site,
                      const std::vector<std::string>& arguments) {
    fill_run_context(context, update_site, arguments, platform::module_file_name(),
                     platform::path_separator());
}

} // namespace vuz
