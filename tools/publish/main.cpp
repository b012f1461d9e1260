// vuzure-publish: the publisher's command to make a signed release and to check a published
// one, with the updater's own code for the formats, the fetching and the verification.
#include "core/error.hpp"
#include "publish/commands.hpp"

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
    const std::vector<std::string> arguments(argv + (argc > 1 ? 2 : 1), argv + argc);
    const std::string command = argc > 1 ? argv[1] : "";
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
