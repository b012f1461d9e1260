#include "publish/site_texts.hpp"

#include "core/error.hpp"
#include "core/text.hpp"
#include "database/parameter_check.hpp"
#include "database/script_blocks.hpp"

#include <regex>

namespace vuz::publish {

std::string site_text(std::string_view utf8, const std::string& what) {
    const std::string latin1 = utf8_to_latin1(utf8);
    // The conversion marks what it cannot hold with "?": a round trip shows it.
    if (latin1_to_utf8(latin1) != utf8)
        throw Error(what + ": o texto deve estar em UTF-8 e só usar caracteres do ISO-8859-1");
    std::string out;
    std::string line;
    for (std::size_t i = 0; i < latin1.size(); ++i) {
        const char c = latin1[i];
        if (c == '\r' && i + 1 < latin1.size() && latin1[i + 1] == '\n')
            continue;
        if (c == '\n' || c == '\r') {
            out += line + "\r\n";
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty())
        out += line + "\r\n";
    return out;
}

std::string version_file_text(int32_t number, const std::string& tag, std::string_view notes_utf8) {
    const std::string notes = site_text(notes_utf8, "As notas");
    // Line 2 stays, empty, when notes follow it.
    return std::to_string(number) + "\r\n" + site_text(tag, "A tag") +
           (tag.empty() && !notes.empty() ? "\r\n" : "") + notes;
}

std::vector<std::string> script_warnings(const std::vector<std::string>& lines) {
    // Blocks come upper-cased (a to z only), as the updater runs them.
    static const std::regex plain_insert(R"(^\s*INSERT\s)");
    static const std::regex adds_to_itself(
        R"(^\s*UPDATE\s[\s\S]*\bSET\b[\s\S]*\b([A-Z_][A-Z0-9_$]*)\s*=\s*\1\s*[-+])");
    std::vector<std::string> warnings;
    std::size_t number = 0;
    bool ended = false;
    std::vector<std::string> script = lines;
    if (!script.empty() && script.front().empty())
        script.erase(script.begin());
    db::for_each_block(script, [&](const db::ScriptBlock& block) {
        if (block.terminator) {
            ended = true;
            return false;
        }
        ++number;
        const std::string first = block.lines.empty() ? std::string() : trim_ctl(block.lines[0]);
        const std::string where = "bloco " + std::to_string(number) + " (\"" + first + "\")";
        if (std::regex_search(block.text, plain_insert))
            warnings.push_back(where +
                               ": um INSERT simples grava outra linha se o script rodar de novo");
        else if (std::regex_search(block.text, adds_to_itself))
            warnings.push_back(where + ": um UPDATE que soma ao valor muda-o de novo se o script "
                                       "rodar outra vez");
        if (!db::passes_parameter_check(block.text))
            warnings.push_back(where + ": o atualizador não o envia (vazio, parâmetro, ou texto "
                                       "ou comentário aberto)");
        return true;
    });
    if (!ended)
        warnings.push_back("o script não tem a linha FIM: a tag não será gravada e o script "
                           "rodará em toda atualização");
    return warnings;
}

} // namespace vuz::publish
