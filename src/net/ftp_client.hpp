#pragma once
// One FTP session with the connection states and end-of-transfer events the window shows.
#include "core/error.hpp"
#include "net/pump.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vuz::net {

// Connection states, numbered as the window's status texts expect them.
enum FtpStatus : int {
    hsResolving = 0,
    hsConnecting = 1,
    hsConnected = 2,
    hsDisconnecting = 3,
    hsDisconnected = 4,
    hsStatusText = 5,
    ftpTransfer = 6,
    ftpReady = 7,
    ftpAborted = 8,
};

enum class WorkMode { Read, Write };

// A transfer the server refused outright, with its reply code (550: no such file).
struct FtpReplyError : Error {
    FtpReplyError(int reply_code, const std::string& text) : Error(text), code(reply_code) {}
    int code;
};

class FtpClient {
  public:
    explicit FtpClient(Pump pump = {});
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // Settings, set before Connect.
    std::string Host;
    uint16_t Port = 21;
    std::string Username;
    std::string Password;
    bool Passive = false;

    std::function<void(int status, const std::string& text)> OnStatus;
    std::function<void(WorkMode mode)> OnWorkEnd;

    // Each throws vuz::Error with the library's or the server's text on failure.
    // While they wait they call the pump (125 ms slices while connecting, 250 ms slices in
    // which nothing arrived). The pump may call Disconnect: the running call then fails with
    // "Disconnected.", its file closed. The pump must not destroy the client.
    // Limits: 120 s to connect, 10 s for the server's active data connection; replies and data
    // are awaited without limit (the user can press "Fechar").
    // After a failed List/Size/Get the connection stays open and in step; a failure before the
    // login completes closes it (states 3, 4) before the error is thrown.
    void Connect();
    void List(std::vector<std::string>& dest);
    int64_t Size(const std::string& file_name); // -1 when the server gives no size
    void Get(const std::string& source_file, const std::string& dest_path);
    void Disconnect(); // never throws
    bool Connected() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vuz::net
