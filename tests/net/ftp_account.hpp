#pragma once
// What a test connects an FTP client with: the server's endpoint, the account and the
// connection's options, as values kept until the Connect.
#include "net/ftp_client.hpp"

#include <string>

namespace vuz::test {

struct FtpAccount {
    vuz::net::FtpEndpoint endpoint;
    vuz::net::FtpCredentials credentials;
    vuz::net::FtpConnectOptions options;

    void passive(bool on) {
        options.data_mode = on ? vuz::net::FtpDataMode::Passive : vuz::net::FtpDataMode::Active;
    }
    void connect(vuz::net::FtpClient& client) const {
        client.Connect(endpoint, credentials, options);
    }
};

} // namespace vuz::test
