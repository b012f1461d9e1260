/*
 * Writes the run's start line when the StartLog is destroyed, reading the context, the arguments
 * and the path by reference at that moment. The line therefore shows however far the filling of
 * the context got. It holds only references, so each referenced object must outlive it.
 */
#include "startup/start_log.hpp"

#include "log/update_log.hpp"
#include "platform/raw_command_line.hpp"
#include "version/file_version.hpp"

namespace vuz {
namespace {

std::string command_line(const std::vector<std::string>& arguments, const std::string& exe_path) {
    if (auto raw = platform::raw_command_line())
        return *raw;
    // Without a raw line, the line is rebuilt from the arguments: one holding a blank, a tab or a
    // quote is wrapped in quotes, and any quotes inside it are left as they are.
    std::string text = exe_path;
    for (const std::string& argument : arguments)
        text += argument.find_first_of(" \t\"") == std::string::npos ? " " + argument
                                                                     : " \"" + argument + "\"";
    return text;
}

} // namespace

StartLog::~StartLog() {
    try {
        const std::string installed =
            ctx_.TargetExe.empty() ? std::string() : versaoarquivo(ctx_.AppFolder + ctx_.TargetExe);
        // The secrets are taken out of the command line by the log itself.
        log::record("Início: VUZure_zidarivozi " + versaoatualizador(ctx_.AppFolder) +
                    ", programa " + ctx_.TargetExe + ", versão instalada " +
                    (installed.empty() ? std::string("(nenhuma)") : installed) +
                    ", linha de comando: " + command_line(arguments_, exe_path_));
    } catch (...) {
        // Only the line is lost.
    }
}

} // namespace vuz
