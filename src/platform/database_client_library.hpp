#pragma once
// The file names of the Firebird client library, found through the system's library search.

#include <string>
#include <vector>

namespace vuz::platform {

// The names to try, in order: the next one only when no file of the one before is found.
std::vector<std::string> database_client_libraries();

// Called before the client is first loaded. The client converts file names between UTF-8
// and the process's character set, and the program's texts are UTF-8: on Linux the
// process's character set is made UTF-8 when it is not (the "C" locale is plain ASCII).
void prepare_database_client();

// A database path as a client too old to read UTF-8 file names takes it: in the system's
// own narrow encoding (the ANSI code page on Windows; bytes as they are on Linux).
std::string file_name_for_legacy_client(const std::string& utf8);

} // namespace vuz::platform
