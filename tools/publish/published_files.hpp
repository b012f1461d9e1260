#pragma once
// The published files as the updater reads them, for the checks after a release and of a
// live site.
#include "publish/signing_key.hpp"

#include <cstdint>
#include <string>

namespace vuz::publish {

// The updater's defaults, for the main program VOG.exe.
inline constexpr const char* kDefaultPackage = "VOG.tmp";
inline constexpr const char* kDefaultVersionFile = "vVUZure.ini";

struct VersionFileFacts {
    int32_t number = 0;
    std::string tag; // BaseTag: line 2 upper-cased (a to z) and trimmed
};

// Line 1 and line 2 of a version file's text as the update check reads them; throws
// vuz::Error when line 1 is no number.
VersionFileFacts read_version_file(const std::string& text);

// Throws vuz::Error unless `name` is a plain file name (no folder, not empty).
void require_plain_name(const std::string& name, const std::string& option);

// Writes `path` + ".sig": `key`'s signature of `name`, a line feed and the file's bytes.
void write_signature(const SigningKey& key, const std::string& name, const std::string& path);

std::string read_whole_file(const std::string& path);
void write_whole_file(const std::string& path, const std::string& bytes);

} // namespace vuz::publish
