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
    std::string s;
    auto line = [&s](const std::string& text) { s += text + "\n"; };
    line("#!/bin/sh");
    line("alvo=" + quoted(dir + in.TargetExe));
    line("copia=" + quoted(dir + backup_name(in.TargetExe, in.stamp)));
    line("pacote=" + quoted(dir + "TEMP/" + downloaded_package_name(in.PackageName)));
    line("movido=" + quoted(dir + in.PackageName));
    line("tentativa=0");
    // Renaming never replaces an existing backup; each attempt after the first waits about
    // a second, and a rename that can never succeed ends the wait with nothing changed.
    line("while [ -e \"$alvo\" ] || [ -L \"$alvo\" ]; do");
    line("    [ \"$tentativa\" -gt 0 ] && sleep 1");
    line("    tentativa=$((tentativa + 1))");
    line("    if [ \"$tentativa\" -gt " + std::to_string(in.attempts) + " ]; then");
    line("        rm -f -- " + quoted(kShellScriptName));
    line("        exit 1");
    line("    fi");
    line("    if [ ! -e \"$copia\" ] && [ ! -L \"$copia\" ]; then mv -f -- \"$alvo\" \"$copia\"; "
         "fi");
    line("done");
    line("mv -f -- \"$pacote\" \"$movido\"");
    line("[ \"$movido\" = \"$alvo\" ] || mv -f -- \"$movido\" \"$alvo\"");
    line("if [ -f \"$alvo\" ] && [ -x \"$alvo\" ]; then \"$alvo\"; fi");
    line("rm -f -- " + quoted(kShellScriptName));
    return s;
}

} // namespace vuz::update
