#include "startup/swap_failure_notice.hpp"

namespace vuz {

// Turns the swap script's "/F <code>" restart into the text shown to the user, and gives nothing
// for any other command line.
std::optional<std::string> swap_failure_notice(const std::vector<std::string>& arguments) {
    // Only the first argument is checked, in its two exact spellings; any arguments after the code
    // are ignored.
    if (arguments.empty() || (arguments[0] != "/F" && arguments[0] != "/f"))
        return std::nullopt;
    // A missing code becomes the empty text and falls through to the generic reason, as does an
    // unknown code such as "7".
    const std::string code = arguments.size() > 1 ? arguments[1] : std::string();
    std::string why;
    // The codes are the swap script's (update/swap_script.hpp).
    if (code == "1")
        why = "o programa continuou em uso por 30 minutos e não pôde ser substituído";
    else if (code == "2")
        why = "o pacote baixado não estava mais na pasta TEMP";
    else if (code == "3")
        why = "o pacote baixado não pôde ser colocado no lugar do programa (ausente ou "
              "bloqueado); o programa anterior foi mantido";
    else if (code == "4")
        // Also given when no program was installed, so no backup was ever made.
        why = "o pacote baixado não pôde ser colocado no lugar do programa, e nenhum programa "
              "ficou com o nome dele; o programa anterior, se havia um, está na pasta com o "
              "nome da cópia de segurança";
    else
        why = "o script de atualização desistiu";
    // Code "2", for example, gives "A atualização não foi concluída: o pacote baixado não estava
    // mais na pasta TEMP."
    return "A atualização não foi concluída: " + why + ".";
}

} // namespace vuz
