/*
 * Fetches the package's checksum file through the open FTP connection and reads its SHA-256
 * digest. When the quiet fetch yields nothing the package has no digest, while a file that is
 * present but holds no valid digest stops the update.
 */
#include "update/package_checksum.hpp"

#include "core/error.hpp"
#include "update/package_check.hpp"
#include "update/quiet_fetch.hpp"

namespace vuz::update {

std::optional<std::string> fetch_package_checksum(net::FtpClient& ftpupdate,
                                                  const std::string& package_name,
                                                  const std::string& scratch_path) {
    const std::string name = checksum_file_name(package_name);
    // Only the start counts.
    const auto head = fetch_quietly(ftpupdate, name, scratch_path, 128);
    if (!head)
        return std::nullopt;
    auto digest = parse_sha256_file(*head);
    // A checksum file that is there but unreadable cancels the update instead of letting the
    // package go unchecked.
    if (!digest)
        throw Error("Atualização cancelada: o arquivo " + name +
                    " não traz uma soma SHA-256 válida.");
    return digest;
}

} // namespace vuz::update
