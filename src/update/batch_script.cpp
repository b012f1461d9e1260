#include "core/error.hpp"
#include "platform/ansi_code_page.hpp"
#include "update/package_download.hpp"
#include "update/swap_names.hpp"
#include "update/swap_script.hpp"

namespace vuz::update {

namespace {

// The command interpreter reads "%%" inside a script as one "%".
std::string percent_doubled(const std::string& s) {
    std::string out;
    for (char c : s) {
        out += c;
        if (c == '%')
            out += '%';
    }
    return out;
}

void check_folder(const std::string& folder) {
    for (unsigned char c : folder)
        if (c < 32 || c == '"')
            throw Error("A pasta do programa não pode ser escrita no script de atualização: \"" +
                        folder + "\"");
}

std::string in_code_page(const std::string& text, const SwapScriptInput& in) {
    if (auto bytes = platform::to_ansi_code_page(text))
        return *bytes;
    for (const std::string* name : {&in.AppFolder, &in.TargetExe, &in.PackageName})
        if (!platform::to_ansi_code_page(*name))
            throw Error("O nome \"" + *name +
                        "\" tem caracteres que o script de atualização não pode conter");
    throw Error("O script de atualização não pode ser escrito no código de página do sistema");
}

} // namespace

std::string batch_script(const SwapScriptInput& in) {
    check_folder(in.AppFolder);
    check_file_name(in.TargetExe);
    check_file_name(in.PackageName);

    const std::string folder = percent_doubled(in.AppFolder);
    const std::string target = percent_doubled(in.TargetExe);
    const std::string package = percent_doubled(in.PackageName);
    const std::string downloaded = percent_doubled(downloaded_package_name(in.PackageName));
    const std::string backup = percent_doubled(backup_name(in.TargetExe, in.stamp));
    const std::string tries = std::to_string(in.attempts);

    std::string s;
    auto line = [&s](const std::string& text) { s += text + "\r\n"; };
    line(":Label1");
    line("@echo off");
    // Each attempt after the first waits about a second; a rename that can never succeed
    // (the backup name is taken, the rename is not permitted) ends the wait.
    line("if defined VUZURE_TENTATIVA ping -n 2 127.0.0.1 >nul");
    line("set /a VUZURE_TENTATIVA+=1");
    line("if %VUZURE_TENTATIVA% GTR " + tries + " goto Desiste");
    line("rename \"" + folder + target + "\" \"" + backup + "\"");
    line("if Exist \"" + folder + target + "\" goto Label1");
    // The download wrote the package under its ".tmp" name.
    line("Move \"" + folder + "TEMP\\" + downloaded + "\" \"" + folder + package + "\"");
    line("RENAME \"" + folder + package + "\" \"" + target + "\"");
    line("Call \"" + folder + target + "\"");
    line(":Desiste");
    line("del \"ATUALIZA.bat\"");
    return in_code_page(s, in);
}

} // namespace vuz::update
