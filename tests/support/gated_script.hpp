#pragma once
// A script for the system's shell that runs until the test creates the file "go" in its
// folder, then writes "ended" and ends: a stand-in for a swap script whose end the test picks.
#include "support/temp_dir.hpp"

namespace vuz::test {

// Writes the script into `dir` and returns its name, to be started from that folder.
inline const char* write_gated_script(const TempDir& dir) {
#ifdef _WIN32
    const char* name = "hold.bat";
    dir.write(name, "@echo off\r\n:espera\r\nif not exist go goto espera\r\necho fim> ended\r\n");
#else
    const char* name = "hold.sh";
    dir.write(name, "while [ ! -e go ]; do sleep 0.05; done\necho fim > ended\n");
#endif
    return name;
}

} // namespace vuz::test
