/*
 * Builds each fixture's argv from python_script, the served root and its options, and starts it as
 * a FixtureProcess. The FTP starters pair the process with its account. For pyftpdlib and the
 * fault server, the account is chosen here with a fresh random password. For vsftpd, it is
 * whatever the script announced as USER and PASSWORD.
 */
#include "support/peers.hpp"

#include <random>
#include <unistd.h>

namespace vuz::test {

namespace {

std::vector<std::string> with(std::vector<std::string> argv, const std::vector<std::string>& more) {
    argv.insert(argv.end(), more.begin(), more.end());
    return argv;
}

} // namespace

std::string random_password() {
    // The password is 16 characters drawn from this 56-character alphabet; sizeof counts the
    // terminating NUL, hence the minus one.
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device rd;
    std::string pw;
    for (int i = 0; i < 16; ++i)
        pw += alphabet[rd() % (sizeof alphabet - 1)];
    return pw;
}

FixtureProcess start_http_site(const std::filesystem::path& root,
                               const std::vector<std::string>& options) {
    return FixtureProcess(
        with(python_script("fixtures/http_server.py"), with({root.string()}, options)));
}

FtpPeer start_pyftpdlib(const std::filesystem::path& root, const std::string& perm,
                        const std::vector<std::string>& options) {
    std::string user = "vuz", password = random_password();
    auto argv = with(python_script("lib/pyftpd_server.py"),
                     {root.string(), user, password, "--perm", perm});
    argv.insert(argv.end(), options.begin(), options.end());
    return FtpPeer{FixtureProcess(argv), user, password};
}

bool can_run_vsftpd() {
    // vsftpd needs the effective user to be root and its binary to be executable at that path.
    return ::geteuid() == 0 && ::access("/usr/sbin/vsftpd", X_OK) == 0;
}

FtpPeer start_vsftpd(const std::filesystem::path& root, const std::vector<std::string>& config) {
    auto argv = with(python_script("lib/vsftpd_server.py"), {root.string()});
    // Each configuration line goes to the script after its own "--extra" flag.
    for (const auto& line : config) {
        argv.push_back("--extra");
        argv.push_back(line);
    }
    FixtureProcess p(argv);
    std::string user = p.value("USER"), password = p.value("PASSWORD");
    return FtpPeer{std::move(p), user, password};
}

FtpPeer start_ftp_fault_server(const std::filesystem::path& root,
                               const std::vector<std::string>& options) {
    std::string user = "vuz", password = random_password();
    auto argv = with(python_script("fixtures/ftp_fault_server.py"),
                     with({root.string(), "--user", user, "--password", password}, options));
    return FtpPeer{FixtureProcess(argv), user, password};
}

} // namespace vuz::test
