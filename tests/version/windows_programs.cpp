/*
 * Helpers that build Windows test programs and read their versions under Wine by running scripts
 * from the source tree through the shell, quoting every argument. wine_file_versions builds a
 * printer program, runs it on all files at once and returns its output lines.
 */
#include "version/windows_programs.hpp"

#include "support/fixture_process.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace vuz::test {
namespace {

// Single-quote shell quoting: an embedded quote closes the quotes, adds an escaped quote and
// reopens them, so it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

} // namespace

void make_versioned_exe(const std::filesystem::path& out, const std::string& file_version,
                        const std::string& product_version) {
    std::string command =
        quoted(source_dir() + "/scripts/lib/make-versioned-exe") + " " + quoted(out.string());
    if (file_version.empty())
        command += " 0.0.0.0 0.0.0.0 --no-version";
    else
        command += " " + quoted(file_version) + " " + quoted(product_version);
    run(command);
}

std::vector<std::string> wine_file_versions(const std::vector<std::filesystem::path>& files,
                                            const std::filesystem::path& work_folder) {
    // Wine's session must see a display from its first process on, or later GUI tests hang.
    if (!std::getenv("DISPLAY"))
        throw std::runtime_error(
            "DISPLAY is not set: run under scripts/test or export an Xvfb display");
    const auto printer = work_folder / "print_file_version.exe";
    const auto output = work_folder / "versions.txt";
    run(quoted(source_dir() + "/scripts/lib/make-version-printer") + " " +
        quoted(printer.string()));
    std::string command =
        quoted(source_dir() + "/scripts/lib/wine-run") + " " + quoted(printer.string());
    for (const auto& file : files)
        command += " " + quoted("Z:" + file.string());
    run(command + " > " + quoted(output.string()));
    std::vector<std::string> lines;
    std::ifstream in(output);
    for (std::string line; std::getline(in, line);) {
        // Drops a carriage return so Windows line endings compare equal to the expected text.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

} // namespace vuz::test
