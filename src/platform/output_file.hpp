#pragma once
// Opens a file the program writes (the package, its resume record, the swap script, the
// log) without ever writing through a symbolic link: on POSIX systems a link in the file's
// place makes the open fail (O_NOFOLLOW), so a link planted in TEMP or in the folder cannot
// turn the write onto another file. Windows opens the file as usual.
#include <memory>
#include <ostream>
#include <string>

namespace vuz::platform {

enum class WriteMode { Truncate, Append };

// A stream over the UTF-8 path; it is in a failed state when the file cannot be opened,
// or when a symbolic link stands in its place. Closing is the stream's end.
std::unique_ptr<std::ostream> open_output_file(const std::string& path, WriteMode mode);

// True when the UTF-8 path itself is a symbolic link (never followed); false on Windows
// and when nothing is there.
bool is_symbolic_link(const std::string& path);

} // namespace vuz::platform
