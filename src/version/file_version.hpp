#pragma once
// Version texts of program files: four decimal parts of the file version joined by ".".
#include "platform/file_version_info.hpp"

#include <string>

namespace vuz {

// "major.minor.release.build" of the file version; the product version plays no part.
std::string version_text(const platform::FixedFileVersion& version);

// The version text of the program file at path, or the empty text when the file is
// missing or has no usable version resource. Never throws.
std::string versaoarquivo(const std::string& path);

// The version text of the updater itself, read from app_folder followed by the file-name
// part of the running executable's path.
std::string versaoatualizador(const std::string& app_folder);

} // namespace vuz
