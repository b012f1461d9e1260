#pragma once
// Real servers for the tests, on 127.0.0.1 with ports chosen at run time, each stopped by its
// PID when its object goes away (Linux build only; the Windows tests read fixture_state()).
#include "support/fixture_process.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace vuz::test {

struct FtpPeer {
    FixtureProcess process;
    std::string user;
    std::string password;
    uint16_t port() const { return process.port(); }
};

// tests/fixtures/http_server.py serving `root`; `options` as that script takes them.
FixtureProcess start_http_site(const std::filesystem::path& root,
                               const std::vector<std::string>& options = {});

// pyftpdlib with one account (random password) whose home is `root`; `perm` as pyftpdlib's;
// `options` as tests/lib/pyftpd_server.py takes them.
FtpPeer start_pyftpdlib(const std::filesystem::path& root, const std::string& perm = "elr",
                        const std::vector<std::string>& options = {});

// vsftpd with the shared test account; `config` adds lines to its configuration
// (e.g. "cmds_denied=SIZE"). Needs root: check can_run_vsftpd() first.
FtpPeer start_vsftpd(const std::filesystem::path& root,
                     const std::vector<std::string>& config = {});
bool can_run_vsftpd();

// tests/fixtures/ftp_fault_server.py serving `root`; `options` as that script takes them.
FtpPeer start_ftp_fault_server(const std::filesystem::path& root,
                               const std::vector<std::string>& options = {});

// A random text fit for a throw-away account's password.
std::string random_password();

} // namespace vuz::test
