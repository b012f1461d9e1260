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

// Text outside quotes, for echo: the characters that would end or redirect the command
// are escaped with "^".
std::string echo_text(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&' || c == '|' || c == '<' || c == '>' || c == '^' || c == '(' || c == ')')
            out += '^';
        out += c;
        if (c == '%')
            out += '%';
    }
    return out;
}

void check_path(const std::string& path, const char* what) {
    for (unsigned char c : path)
        if (c < 32 || c == '"')
            throw Error(std::string(what) + " não pode ser escrito no script de atualização: \"" +
                        path + "\"");
}

std::string in_code_page(const std::string& text, const SwapScriptInput& in) {
    if (auto bytes = platform::to_oem_code_page(text))
        return *bytes;
    for (const std::string* name : {&in.AppFolder, &in.TargetExe, &in.PackageName, &in.updater_path,
                                    &in.log_file, &in.script_folder, &in.journal})
        if (!platform::to_oem_code_page(*name))
            throw Error("O nome \"" + *name +
                        "\" tem caracteres que o script de atualização não pode conter");
    throw Error("O script de atualização não pode ser escrito no código de página do sistema");
}

// The folder for "start /D": no separator before the closing quote, which a program
// reading its command line by the system's rules takes for a quote inside the text; at a
// drive's root "C:\." instead, since "C:" alone names that drive's current folder.
std::string start_folder(const std::string& folder) {
    if (folder.empty() || folder.back() != '\\')
        return folder;
    if (folder.size() == 3 && folder[1] == ':')
        return folder + ".";
    return folder.substr(0, folder.size() - 1);
}

} // namespace

std::string batch_script(const SwapScriptInput& in) {
    check_path(in.AppFolder, "A pasta do programa");
    check_path(in.updater_path, "O caminho do atualizador");
    check_path(in.log_file, "O arquivo de registro");
    check_path(in.script_folder, "A pasta do script de atualização");
    check_path(in.journal, "O registro da troca");
    check_file_name(in.TargetExe);
    check_file_name(in.PackageName);

    const std::string folder = percent_doubled(in.AppFolder);
    const std::string target = percent_doubled(in.TargetExe);
    const std::string package = percent_doubled(in.PackageName);
    const std::string downloaded = percent_doubled(
        in.package_in_temp.empty() ? downloaded_package_name(in.PackageName) : in.package_in_temp);
    const std::string backup_plain =
        in.backup.empty() ? backup_name(in.TargetExe, in.stamp) : in.backup;
    const std::string backup = percent_doubled(backup_plain);
    const std::string program = "\"" + folder + target + "\"";
    const std::string in_temp = "\"" + folder + "TEMP\\" + downloaded + "\"";
    const std::string moved = "\"" + folder + package + "\"";
    const std::string tries = std::to_string(in.attempts);
    // Programs the script starts get the folder it was started in as their current one,
    // wherever the command interpreter itself runs.
    const std::string start_in =
        in.script_folder.empty()
            ? std::string()
            : "/D \"" + percent_doubled(start_folder(in.script_folder)) + "\" ";

    std::string s;
    auto line = [&s](const std::string& text) { s += text + "\r\n"; };
    // The notes are plain ASCII: every OEM code page holds them.
    auto note = [&](const std::string& text) {
        // Redirection first: a text ending in a digit must not become a handle number.
        if (!in.log_file.empty())
            line(">>\"" + percent_doubled(in.log_file) + "\" echo %date% %time% " +
                 echo_text(text));
    };
    // Redirection first, as for the notes; a line cut short by a power cut is ignored when
    // the record is read.
    auto step = [&](const std::string& name) {
        if (!in.journal.empty())
            line(">>\"" + percent_doubled(in.journal) + "\" echo passo=" + name);
    };
    // The folder holds a whole program again: nothing is left for the next start to end.
    auto journal_done = [&] {
        if (!in.journal.empty())
            line("del \"" + percent_doubled(in.journal) + "\" >nul 2>&1");
    };
    auto give_up = [&](SwapFailure why) {
        // The updater starts with the environment the script had, not the counter.
        line("endlocal");
        if (!in.updater_path.empty())
            line("start \"\" " + start_in + "\"" + percent_doubled(in.updater_path) + "\" /F " +
                 std::to_string(static_cast<int>(why)));
        line("goto Fim");
    };

    // A counter inherited from an earlier script would cut the wait short; setlocal keeps
    // the script's variables away from the programs it starts.
    line("@setlocal EnableExtensions DisableDelayedExpansion");
    line("@set VUZURE_TENTATIVA=0");
    line(":Label1");
    line("@echo off");
    line("if not exist " + in_temp + " goto SemPacote");
    line("if %VUZURE_TENTATIVA% GTR 0 call :Espera");
    line("set /a VUZURE_TENTATIVA+=1");
    line("if %VUZURE_TENTATIVA% GTR " + tries + " goto EmUso");
    line("rename " + program + " \"" + backup + "\"");
    line("if Exist " + program + " goto Label1");
    note("programa renomeado para " + backup_plain);
    step("renomeado");
    // The download wrote the package under its ".tmp" name.
    line("Move " + in_temp + " " + moved);
    line("if not exist " + moved + " goto Restaura");
    step("movido");
    line("RENAME " + moved + " \"" + target + "\"");
    line("if not exist " + program + " goto Restaura");
    journal_done();
    note("pacote colocado no lugar de " + in.TargetExe);
    note("novo programa iniciado");
    line("endlocal");
    // "start" reads its command line once, as documented for the command; "call" would
    // expand the percent signs of the folder a second time. "/wait" keeps the script
    // until the program ends, as "call" did, and the empty title stops the quoted path
    // from being taken for the window's title.
    line("start \"\" " + start_in + "/wait " + program);
    line("goto Fim");
    line(":SemPacote");
    journal_done();
    note("desistencia: pacote ausente em TEMP; programa nao alterado");
    give_up(SwapFailure::PackageMissing);
    line(":EmUso");
    journal_done();
    note("desistencia: programa em uso por 30 minutos; programa nao alterado");
    give_up(SwapFailure::ProgramInUse);
    line(":Restaura");
    line("if exist " + moved + " Move " + moved + " " + in_temp);
    line("if not exist \"" + folder + backup + "\" goto SemCopia");
    line("rename \"" + folder + backup + "\" \"" + target + "\"");
    line("if not exist " + program + " goto SemCopia");
    journal_done();
    note("desistencia: pacote nao pode ser colocado; programa anterior restaurado");
    give_up(SwapFailure::BackupRestored);
    line(":SemCopia");
    note("desistencia: pacote nao pode ser colocado; programa anterior nao restaurado");
    give_up(SwapFailure::BackupNotRestored);
    // The second between two attempts. cmd has no pause of its own that works without a
    // console ("timeout" and "choice" fail when started hidden), so it is ping's, taken from
    // the system folder whatever PATH says; where even that cannot run, the updater waits
    // (/W), so that the attempts stay a second apart and never race through their count.
    line(":Espera");
    // Not "&& goto :eof": Wine's interpreter leaves the subroutine when the command before
    // "&&" cannot be found.
    line("\"%SystemRoot%\\System32\\ping.exe\" -n 2 127.0.0.1 >nul 2>&1");
    line("if not errorlevel 1 goto :eof");
    line("ping -n 2 127.0.0.1 >nul 2>&1");
    line("if not errorlevel 1 goto :eof");
    if (!in.updater_path.empty())
        line("\"" + percent_doubled(in.updater_path) + "\" /W");
    line("goto :eof");
    line(":Fim");
    // The script's full path, written out: not "%~f0", whose percent signs Wine's
    // interpreter expands once more, so that a folder with "%" would keep the script.
    // Without a folder, the script's own name, in the folder it runs in.
    if (in.script_folder.empty())
        line("del \"%~nx0\"");
    else
        line("del \"" + percent_doubled(in.script_folder) + kBatchScriptName + "\"");
    return in_code_page(s, in);
}

} // namespace vuz::update
