// bench/delta-bench's hands on the publisher's zstd code: the same functions a release writes
// "P.zst" and "P.N.zstpatch" with, and the check that reads them back (decoding in pieces,
// hashing what comes out), so the figures are a release's own; and the updater's rebuild of a
// package from them.
//   delta_bench compress NEW OUT [OLD]    OUT from NEW, a patch against OLD when given
//   delta_bench check OUT NEW [OLD]       OUT decoded (against OLD) is NEW, byte for byte
//   delta_bench rebuild OUT DEST CAP [OLD]  the updater's rebuild of OUT into DEST
#include "core/error.hpp"
#include "publish/zstd_frames.hpp"
#include "update/package_rebuild.hpp"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw vuz::Error("Não foi possível ler " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "rebuild" && (argc == 5 || argc == 6)) {
        try {
            vuz::update::RebuildInput input;
            input.source = argv[2];
            input.destination = argv[3];
            input.output_cap = std::stoll(argv[4]);
            input.reference = argc == 6 ? argv[5] : "";
            input.pump = [] {};
            std::printf("%s\n", vuz::update::rebuild_package(input).c_str());
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Falhou: %s\n", e.what());
            return 1;
        }
    }
    if (argc < 4 || argc > 5) {
        std::fputs("Uso: delta_bench compress NOVO SAIDA [ANTERIOR] | check SAIDA NOVO "
                   "[ANTERIOR] | rebuild SAIDA DESTINO LIMITE [ANTERIOR]\n",
                   stderr);
        return 2;
    }
    try {
        const std::string reference = argc == 5 ? whole(argv[4]) : std::string();
        const std::string* prefix = argc == 5 ? &reference : nullptr;
        if (command == "compress")
            vuz::publish::compress_file(argv[2], argv[3], prefix);
        else if (command == "check")
            vuz::publish::check_decompresses_to(argv[2], argv[2], argv[3], prefix);
        else
            return 2;
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Falhou: %s\n", e.what());
        return 1;
    }
}
