#pragma once
// One FTP session with the connection states and end-of-transfer events the window shows.
#include "core/error.hpp"
#include "net/ftp_reply.hpp"
#include "net/pump.hpp"

#include <chrono>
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

// Where the server listens.
struct FtpEndpoint {
    std::string host; // a name or a numeric IPv4 address
    uint16_t port = 21;
};

// The account the session logs in with. The password lives only as long as the login.
struct FtpCredentials {
    std::string user;
    std::string password;
};

// How data connections are made.
enum class FtpDataMode {
    Active,
    Passive,
    // Active first; when the server cannot connect back (a 425, a refused PORT, or no
    // connection within the accept time) the session turns passive and retries that transfer
    // once. Networks behind NAT or a firewall never let the active connection through.
    ActiveThenPassive,
};

struct FtpConnectOptions {
    FtpDataMode data_mode = FtpDataMode::Active;
};

// A Get stopped at the cap it was given: the file holds no more than the cap.
struct FtpFileTooLarge : Error {
    using Error::Error;
};

// How long the session waits on a server that stops talking.
struct FtpLimits {
    // How long one reply may take to arrive whole: a server that accepts and never answers,
    // or drips its reply, fails the call with "Read timed out.".
    std::chrono::milliseconds reply = std::chrono::seconds(60);
    // The floor on a data transfer's rate: fewer than `min_rate` bytes a second, counted over
    // each `rate_window`, fail it with "Transfer too slow.". A dead link ends within a window.
    int64_t min_rate = 1024;
    std::chrono::milliseconds rate_window = std::chrono::seconds(60);
};

class FtpClient {
  public:
    explicit FtpClient(Pump pump = {});
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    std::function<void(int status, const std::string& text)> OnStatus;
    std::function<void(WorkMode mode)> OnWorkEnd;
    // While a Get receives: the bytes of the whole file so far (a resumed part included), at
    // most about ten times a second; the pump runs right after, so the window shows it.
    std::function<void(int64_t received)> OnWork;
    // The lines of every reply that ends a step, as received (at most kMaxFtpReply bytes in
    // all); for the update log.
    std::function<void(const std::vector<std::string>& lines)> OnReply;

    FtpLimits Limits;

    // Each throws vuz::Error with the library's or the server's text on failure.
    // While they wait they call the pump (125 ms slices while connecting, 250 ms slices in
    // which nothing arrived). The pump may call Disconnect: the running call then fails with
    // "Disconnected.", its file closed. The pump must not destroy the client.
    // Limits: 120 s to connect, 10 s for the server's active data connection; replies and data
    // as `Limits` says (the user can also press "Fechar").
    // After a failed List/Size/Get the connection stays open and in step; a failure before the
    // login completes closes it (states 3, 4) before the error is thrown.
    // Each Connect starts from `options`: a session that turned passive on its own begins the
    // next connection in the mode it is given again.
    void Connect(const FtpEndpoint& endpoint, const FtpCredentials& credentials,
                 FtpConnectOptions options = {});
    void List(std::vector<std::string>& dest);
    int64_t Size(const std::string& file_name); // -1 when the server gives no size
    // With `resume_from` > 0 the file keeps its first `resume_from` bytes and the server is
    // asked to restart there; when it refuses, the file is written from the start. Returns the
    // offset the transfer actually started at. With `max_bytes` >= 0 a file that grows past it
    // stops the transfer with FtpFileTooLarge, no byte beyond the cap written.
    int64_t Get(const std::string& source_file, const std::string& dest_path,
                int64_t resume_from = 0, int64_t max_bytes = -1);
    // The file's modification time as the server gives it, "" when it gives none.
    std::string ModificationTime(const std::string& file_name);
    void Disconnect(); // never throws

    // Whether the control connection is open, as far as the session knows; no side effect.
    bool IsOpen() const;
    // Whether the control connection is still open, looking at it: a server that closed it
    // while the session was idle is noticed here, and then the sockets close and state 4
    // ("Disconnected.") is reported before it returns false. Hence not const: call it where
    // that report belongs (before deciding to reuse the connection, before closing it).
    bool Connected();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vuz::net
