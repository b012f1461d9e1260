#include "update/swap_step.hpp"

#include "core/error.hpp"
#include "core/utf8_path.hpp"
#include "log/update_log.hpp"
#include "platform/file_attributes.hpp"
#include "platform/local_time.hpp"
#include "platform/script_launcher.hpp"
#include "update/swap_names.hpp"
#include "update/swap_script.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace vuz::update {

void write_script_file(const std::string& file_name, const std::string& bytes) {
    std::ofstream out(utf8_path(file_name), std::ios::binary | std::ios::trunc);
    if (out)
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (out)
        out.close();
    if (!out)
        throw Error("Cannot create file \"" + file_name + "\". " + std::strerror(errno));
}

void write_and_start_swap_script(const RunContext& ctx, const std::string& exe_path) {
    // Refused names stop the step before anything is touched.
    check_file_name(ctx.TargetExe);
    check_file_name(ctx.PackageName);

    platform::clear_file_attributes(exe_path);

    SwapScriptInput in{ctx.AppFolder, ctx.TargetExe, ctx.PackageName,
                       time_stamp(platform::local_now())};
    const bool batch = platform::script_dialect() == platform::ScriptDialect::Batch;
    const std::string name = batch ? kBatchScriptName : kShellScriptName;
    write_script_file(name, batch ? batch_script(in) : shell_script(in));
    platform::start_script_hidden(name);
    log::record("Script de troca " + name + " iniciado: " + ctx.TargetExe + " passa a " +
                backup_name(ctx.TargetExe, in.stamp) + " e o pacote de TEMP toma o seu lugar");
}

} // namespace vuz::update
