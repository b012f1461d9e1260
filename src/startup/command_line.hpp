#pragma once
// The program's arguments. Windows passes one unsplit command line; its splitting rule is
// plain text processing, kept here so that it is the same code everywhere and testable.
#include <string>
#include <string_view>
#include <vector>

namespace vuz {

// Splits a whole Windows command line and returns the arguments after the program name.
// Characters up to U+0020 separate arguments outside quotes; a stretch in double quotes
// keeps its blanks and loses its quotes, so "a""b" is ab. Backslashes are ordinary
// characters, also before a quote. The program name (argument 0) is quoted or runs up to
// the first blank.
std::vector<std::string> split_command_line(std::string_view line);

// Arguments 1 to n of the running process: from the raw command line where the system
// keeps one (Windows), from argv elsewhere.
std::vector<std::string> program_arguments(int argc, const char* const* argv);

// Argument i counted from 1, or the empty text when there are fewer arguments.
std::string argument(const std::vector<std::string>& arguments, size_t i);

} // namespace vuz
