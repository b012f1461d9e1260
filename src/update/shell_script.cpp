#include "update/package_download.hpp"
#include "update/swap_names.hpp"
#include "update/swap_script.hpp"

namespace vuz::update {

namespace {

// Single quotes keep every byte as it is; a quote inside ends the quoting, adds an
// escaped quote and starts it again.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

std::string shell_script(const SwapScriptInput& in) {
    check_file_name(in.TargetExe);
    check_file_name(in.PackageName);

    const std::string& dir = in.AppFolder;
    const std::string backup = in.backup.empty() ? backup_name(in.TargetExe, in.stamp) : in.backup;
    auto code = [](SwapFailure why) { return std::to_string(static_cast<int>(why)); };
    std::string s;
    auto line = [&s](const std::string& text) { s += text + "\n"; };
    line("#!/bin/sh");
    line("alvo=" + quoted(dir + in.TargetExe));
    line("copia=" + quoted(dir + backup));
    line("pacote=" + quoted(dir + "TEMP/" +
                            (in.package_in_temp.empty() ? downloaded_package_name(in.PackageName)
                                                        : in.package_in_temp)));
    line("movido=" + quoted(dir + in.PackageName));
    line("atualizador=" + quoted(in.updater_path));
    line("registro=" + quoted(in.log_file));
    line("diario=" + quoted(in.journal));
    line("anota() {");
    line("    [ -z \"$registro\" ] || printf '%s %s\\n' \"$(date '+%Y-%m-%d %H:%M:%S')\" \"$1\" "
         ">>\"$registro\"");
    line("}");
    // The swap's record gets each step reached; a line cut short is ignored when read.
    line("passo() {");
    line("    [ -z \"$diario\" ] || printf 'passo=%s\\n' \"$1\" >>\"$diario\"");
    line("}");
    // The folder holds a whole program again: nothing is left for the next start to end.
    line("diario_feito() {");
    line("    [ -z \"$diario\" ] || rm -f -- \"$diario\"");
    line("}");
    // The updater, started again, tells the user why the update was not completed. A record
    // is kept only when no whole program could be put back (code 4).
    line("desiste() {");
    line("    [ \"$1\" = " + code(SwapFailure::BackupNotRestored) + " ] || diario_feito");
    line("    anota \"$2\"");
    line("    exec 3>&-");
    line("    rm -f -- \"$0\"");
    line("    if [ -n \"$atualizador\" ]; then");
    line("        \"$atualizador\" /F \"$1\" </dev/null >/dev/null 2>&1 3>&- &");
    line("    fi");
    line("    exit 1");
    line("}");
    // A link in the package's place is never moved into the program's.
    line("{ [ -f \"$pacote\" ] && [ ! -L \"$pacote\" ]; } || desiste " +
         code(SwapFailure::PackageMissing) +
         " 'desistência: pacote ausente em TEMP; programa não alterado'");
    line("tentativa=0");
    line("renomeado=0");
    // Renaming never replaces an existing backup; each attempt after the first waits about
    // a second.
    line("while [ -e \"$alvo\" ] || [ -L \"$alvo\" ]; do");
    line("    { [ -f \"$pacote\" ] && [ ! -L \"$pacote\" ]; } || desiste " +
         code(SwapFailure::PackageMissing) +
         " 'desistência: pacote ausente em TEMP; programa não alterado'");
    line("    [ \"$tentativa\" -gt 0 ] && sleep 1");
    line("    tentativa=$((tentativa + 1))");
    line("    if [ \"$tentativa\" -gt " + std::to_string(in.attempts) + " ]; then");
    line("        desiste " + code(SwapFailure::ProgramInUse) +
         " 'desistência: programa em uso por 30 minutos; programa não alterado'");
    line("    fi");
    line(
        "    if [ ! -e \"$copia\" ] && [ ! -L \"$copia\" ] && mv -f -- \"$alvo\" \"$copia\"; then");
    line("        renomeado=1");
    line("        anota \"programa renomeado para $copia\"");
    line("        passo renomeado");
    line("    fi");
    line("done");
    line("colocado=0");
    line("if mv -f -T -- \"$pacote\" \"$movido\"; then");
    line("    passo movido");
    line("    if [ \"$movido\" = \"$alvo\" ] || mv -f -T -- \"$movido\" \"$alvo\"; then");
    line("        colocado=1");
    line("    else");
    line("        mv -f -T -- \"$movido\" \"$pacote\"");
    line("    fi");
    line("fi");
    line("if [ \"$colocado\" = 0 ]; then");
    line("    if [ \"$renomeado\" = 1 ] && mv -f -T -- \"$copia\" \"$alvo\"; then");
    line("        desiste " + code(SwapFailure::BackupRestored) +
         " 'desistência: pacote não pôde ser colocado; programa anterior restaurado'");
    line("    fi");
    line("    desiste " + code(SwapFailure::BackupNotRestored) +
         " 'desistência: pacote não pôde ser colocado; programa anterior não restaurado'");
    line("fi");
    // The downloaded file's mode would drop the program's run permission.
    line("[ \"$renomeado\" = 0 ] || chmod --reference=\"$copia\" -- \"$alvo\" 2>/dev/null");
    line("diario_feito");
    line("anota \"pacote colocado no lugar de $alvo\"");
    line("if [ -f \"$alvo\" ] && [ -x \"$alvo\" ]; then");
    line("    anota 'novo programa iniciado'");
    // Descriptor 3 is the folder lock the script holds until it ends; the program it
    // starts must not keep the folder locked.
    line("    \"$alvo\" 3>&-");
    line("fi");
    // The folder is free once the script file is gone.
    line("exec 3>&-");
    line("rm -f -- \"$0\"");
    return s;
}

} // namespace vuz::update
