#pragma once
// The download of the update package from the FTP server into AppFolder's TEMP folder.
#include "core/run_context.hpp"
#include "core/settings.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace vuz::update {

// The package's name in TEMP: PackageName with its extension (from the last "." on)
// replaced by ".tmp", or ".tmp" appended when it has none.
std::string downloaded_package_name(const std::string& package_name);

// The name the verified package takes in TEMP for the swap script of one run: the
// downloaded name with "_" and `run_id` before ".tmp". Another run's package, or a file that
// was put under the downloaded name, is then never the one the script moves.
std::string run_package_name(const std::string& package_name, const std::string& run_id);

// AppFolder + "TEMP" + separator + downloaded_package_name. Throws vuz::Error when
// PackageName is no plain file name.
std::string package_destination(const RunContext& ctx);

// The most a package may have, announced or not: far above any program of the ERP, and a
// server that announces more, or sends more without announcing a size, is refused with
// nothing of it kept. With a size announced the transfer stops at that size.
inline constexpr int64_t kPackageSizeLimit = int64_t{1} << 30;

// What the download learnt about the package, for its verification.
struct DownloadedPackage {
    int64_t reported_size = -1;           // SIZE's answer; -1 when the server gave none
    std::optional<std::string> sha256;    // from the checksum file, when the server has one
    std::optional<std::string> signature; // the .sig file, fetched when ReleaseKeys is set
};

} // namespace vuz::update
