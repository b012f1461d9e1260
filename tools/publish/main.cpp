// vuzure-publish: the publisher's command to make a signed release and to check a published
// one, with the updater's own code for the formats, the fetching and the verification.
#include "core/error.hpp"
#include "platform/console_output.hpp"
#include "publish/commands.hpp"
#include "startup/command_line.hpp"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "Uso:\n"
    "  vuzure-publish keygen PASTA\n"
    "  vuzure-publish release --key CHAVE --program ARQUIVO --target NOME\n"
    "                 [--package NOME --version-file NOME] [--script ARQUIVO --tag TAG]\n"
    "                 [--notes ARQUIVO] [--previous PROGRAMA ...] --site PASTA --ftp PASTA\n"
    "  vuzure-publish verify --keys CHAVES --site URL --ftp HOST[:PORTA] --target NOME\n"
    "                 [--package NOME --version-file NOME] [--previous PROGRAMA ...]\n";

} // namespace

int main(int argc, char** argv) {
    // Windows gives the arguments as UTF-16 in one line (paths with accents, drive letters,
    // UNC names); read as the updater reads its own, they are UTF-8 here on every system.
    std::vector<std::string> arguments = vuz::program_arguments(argc, argv);
    const std::string command = arguments.empty() ? "" : arguments.front();
    if (!arguments.empty())
        arguments.erase(arguments.begin());
    const vuz::platform::Utf8ConsoleOutput console;
    try {
        if (command == "keygen")
            return vuz::publish::keygen_command(arguments, stdout, stderr);
        if (command == "release")
            return vuz::publish::release_command(arguments, stdout, stderr);
        if (command == "verify")
            return vuz::publish::verify_command(arguments, stdout, stderr);
        std::fputs(kUsage, stderr);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Falhou: %s\n", e.what());
        return 1;
    }
}
