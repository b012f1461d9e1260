// Prints the file version of each program given, as the updater reads it; the demo and the
// end-to-end tests use it to show what an update changed.
#include <cstdio>

#include "version/file_version.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vuzure-pe-version FILE...\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::string text = vuz::versaoarquivo(argv[i]);
        if (text.empty()) status = 1;
        std::printf("%s\n", text.empty() ? "(no version)" : text.c_str());
    }
    return status;
}
