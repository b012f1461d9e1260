/*
 * Keeps the configured log path when the log is off, when the script is not a batch file, or when
 * the path converts to the OEM code page. Otherwise the log goes to the default name in the
 * program's folder, together with a warning.
 */
#include "startup/log_file_choice.hpp"

#include "log/update_log.hpp"
#include "platform/ansi_code_page.hpp"

namespace vuz {

LogFileChoice choose_log_file(const std::string& configured, const std::string& app_folder,
                              bool script_in_oem_code_page) {
    if (configured.empty() || !script_in_oem_code_page || platform::to_oem_code_page(configured))
        return {configured, ""};
    const std::string fallback = app_folder + log::kDefaultLogName;
    return {fallback, "Aviso: o arquivo de registro \"" + configured +
                          "\" tem caracteres que o script de atualização não pode conter; o "
                          "registro vai para \"" +
                          fallback + "\""};
}

} // namespace vuz
