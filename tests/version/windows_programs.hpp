#pragma once
// Windows programs built during the test run with mingw (scripts/lib/make-versioned-exe),
// and the system's own reading of their versions under Wine. Linux builds only.
#include <filesystem>
#include <string>
#include <vector>

namespace vuz::test {

// Builds the stand-in program with the given file and product versions ("1.0.0.5"), or,
// when file_version is empty, with no version resource at all.
void make_versioned_exe(const std::filesystem::path& out, const std::string& file_version,
                        const std::string& product_version);

// One line per file as GetFileVersionInfoW reads it under Wine: "file=a.b.c.d product=..."
// or "none".
std::vector<std::string> wine_file_versions(const std::vector<std::filesystem::path>& files,
                                            const std::filesystem::path& work_folder);

} // namespace vuz::test
