#pragma once
// The commands of vuzure-publish. Each prints what it did on `out`, warnings and the reason
// of a failure on `err`, and returns the exit code.
#include <cstdio>
#include <string>
#include <vector>

namespace vuz::publish {

// keygen DIR: a new key in DIR/release-key.pem (mode 0600); prints the ReleaseKeys line.
int keygen_command(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err);

// release --key KEY --program FILE --target NAME [--package NAME --version-file NAME]
//         [--script FILE --tag TAG] [--notes FILE] [--previous PROGRAM ...] --site DIR --ftp DIR
int release_command(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err);

// verify --keys KEYS --site URL --ftp HOST[:PORT] --target NAME
//        [--package NAME --version-file NAME] [--previous PROGRAM ...]
int verify_command(const std::vector<std::string>& arguments, std::FILE* out, std::FILE* err);

} // namespace vuz::publish
