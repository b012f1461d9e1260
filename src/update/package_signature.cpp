/*
 * Fetches the signature file of a package, or of one of its smaller ways, through the open FTP
 * connection. An over-long file becomes an error that cancels the update.
 */
#include "update/package_signature.hpp"

#include "core/error.hpp"
#include "release/signed_file.hpp"
#include "update/quiet_fetch.hpp"

namespace vuz::update {

std::optional<std::string> fetch_package_signature(net::FtpClient& ftpupdate,
                                                   const std::string& package_name,
                                                   const std::string& scratch_path) {
    const std::string name = release::signature_file_name(package_name);
    try {
        return fetch_quietly(ftpupdate, name, scratch_path, release::kSignatureFileLimit,
                             kSignatureFileCap);
    } catch (const net::FtpFileTooLarge&) {
        throw Error("Atualização cancelada: o arquivo " + name + " passa de " +
                    std::to_string(kSignatureFileCap / 1024) + " KiB; não é uma assinatura.");
    }
}

} // namespace vuz::update
