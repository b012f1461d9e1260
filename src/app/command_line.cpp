#include "app/command_line.hpp"

#include "platform/raw_command_line.hpp"

namespace vuz {
namespace {

bool is_separator(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

size_t skip_program_name(std::string_view line) {
    size_t i = 0;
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
        while (i < line.size() && (quoted || !is_separator(line[i]))) {
            if (line[i] == '\\') {
                size_t count = 0;
                while (i < line.size() && line[i] == '\\') {
                    ++count;
                    ++i;
                }
                if (i < line.size() && line[i] == '"') {
                    current.append(count / 2, '\\');
                    if (count % 2 == 1) {
                        current += '"';
                        ++i;
                    }
                } else {
                    current.append(count, '\\');
                }
                continue;
            }
            if (line[i] == '"') {
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    current += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
                continue;
            }
            current += line[i];
            ++i;
        }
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
    if (i == 0 || i > arguments.size())
        return {};
    return arguments[i - 1];
}

} // namespace vuz
