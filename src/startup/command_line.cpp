/*
 * Splits a Windows command line into arguments under the ERP's quoting rule, and supplies the
 * program's arguments from that line or from argv. Argument indexes count from 1, and the program
 * name is never among the arguments.
 */
#include "startup/command_line.hpp"

#include "platform/raw_command_line.hpp"

namespace vuz {
namespace {

bool is_separator(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

size_t skip_program_name(std::string_view line) {
    size_t i = 0;
    // A quoted name runs to its closing quote and then on to the next separator; an unclosed quote
    // takes the rest of the line.
    if (i < line.size() && line[i] == '"') {
        ++i;
        while (i < line.size() && line[i] != '"')
            ++i;
        if (i < line.size())
            ++i;
    }
    while (i < line.size() && !is_separator(line[i]))
        ++i;
    return i;
}

} // namespace

std::vector<std::string> split_command_line(std::string_view line) {
    std::vector<std::string> arguments;
    size_t i = skip_program_name(line);
    for (;;) {
        while (i < line.size() && is_separator(line[i]))
            ++i;
        if (i >= line.size())
            break;
        std::string current;
        bool quoted = false;
        // The ERP quotes paths that may end in a backslash ("C:\Meu ERP\"): backslashes are
        // ordinary characters, and a quote only switches blanks between kept and separating.
        while (i < line.size() && (quoted || !is_separator(line[i]))) {
            if (line[i] == '"')
                quoted = !quoted;
            else
                current += line[i];
            ++i;
        }
        // An argument made only of quotes, such as "", is kept as an empty text.
        arguments.push_back(std::move(current));
    }
    return arguments;
}

std::vector<std::string> program_arguments(int argc, const char* const* argv) {
    if (auto line = platform::raw_command_line())
        return split_command_line(*line);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return arguments;
}

std::string argument(const std::vector<std::string>& arguments, size_t i) {
    // Index 0 would be the program name, which arguments never holds, so it gives the empty text
    // just as an index past the end does.
    if (i == 0 || i > arguments.size())
        return {};
    return arguments[i - 1];
}

} // namespace vuz
