#include "update/package_signature.hpp"

#include "release/signed_file.hpp"
#include "update/quiet_fetch.hpp"

namespace vuz::update {

std::optional<std::string> fetch_package_signature(net::FtpClient& ftpupdate,
                                                   const std::string& package_name,
                                                   const std::string& scratch_path) {
    return fetch_quietly(ftpupdate, release::signature_file_name(package_name), scratch_path,
                         release::kSignatureFileLimit);
}

} // namespace vuz::update
