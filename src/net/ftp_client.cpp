#include "net/ftp_client.hpp"

#include "core/error.hpp"
#include "core/text.hpp"
#include "net/ftp_address.hpp"
#include "net/ftp_reply.hpp"
#include "net/pumped_io.hpp"
#include "net/tcp_connect.hpp"
#include "platform/output_file.hpp"

#include <array>
#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <filesystem>
#include <fstream>

namespace vuz::net {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;
using namespace detail;

namespace {

constexpr auto connect_limit = std::chrono::seconds(120);
constexpr auto accept_limit = std::chrono::seconds(10);
constexpr auto quit_reply_limit = std::chrono::milliseconds(100);
constexpr size_t data_chunk = 256 * 1024;
// A listing beyond this is a broken or hostile peer, not a directory.
constexpr size_t max_listing = 16 * 1024 * 1024;
const std::string reply_too_long =
    "The FTP server sent a reply longer than " + std::to_string(kMaxFtpReply / 1024) + " KiB.";
constexpr auto work_interval = detail::busy_pump_interval;

// The connection ended under a running call: by the user (Disconnect) or by the server.
struct ConnectionGone : Error {
    using Error::Error;
};

// The server could not make the active data connection: passive mode may get through.
struct ActiveFailed : Error {
    using Error::Error;
};

// A failure on our side while data arrive (a full disk, a listing over its cap, a link below
// the rate floor): it is what the user sees, not the server's reply to the broken transfer.
struct LocalFailure : Error {
    using Error::Error;
};

// The floor on a data transfer's rate, counted over whole windows: a link that stalls or
// drips fails within one window, a link that pauses briefly does not.
class RateFloor {
  public:
    explicit RateFloor(const FtpLimits& limits)
        : window_(limits.rate_window),
          needed_(
              limits.min_rate *
              std::chrono::duration_cast<std::chrono::milliseconds>(limits.rate_window).count() /
              1000),
          end_(Clock::now() + window_) {}

    void arrived(size_t n) {
        got_ += static_cast<int64_t>(n);
        check();
    }

    // Throws once a window has ended with too few bytes; starts the next one otherwise.
    void check() {
        if (Clock::now() < end_)
            return;
        if (got_ < needed_)
            throw LocalFailure("Transfer too slow.");
        got_ = 0;
        end_ = Clock::now() + window_;
    }

    Clock::time_point window_end() const { return end_; }

  private:
    milliseconds window_;
    int64_t needed_;
    Clock::time_point end_;
    int64_t got_ = 0;
};

} // namespace

struct FtpClient::Impl {
    explicit Impl(FtpClient& owner, Pump pump)
        : self(owner), io(std::move(pump)), control(io.context()), data(io.context()),
          acceptor(io.context()) {}

    FtpClient& self;
    PumpedIo io;
    tcp::socket control;
    tcp::socket data;
    tcp::acceptor acceptor;
    std::string host;
    uint16_t port = 21;
    FtpCredentials credentials; // cleared once the login is over
    bool passive = false;
    bool passive_fallback = false;
    bool connected = false;  // the control connection is open
    bool connecting = false; // a Connect is under way
    int generation = 0;      // bumped by every close, so a running call sees it
    int owed_replies = 0;    // final replies of broken transfers not read yet
    bool type_image = false;
    std::string pending; // control bytes received and not yet split into lines
    FtpReplyAssembler assembler;
    std::array<char, 4096> control_chunk{};
    std::vector<char> data_buffer = std::vector<char>(data_chunk);
    bool report_work = false; // only a Get shows its progress
    int64_t work_base = 0;    // bytes the file held before this transfer (a resume)

    void status(int code, const std::string& text) {
        if (self.OnStatus)
            self.OnStatus(code, text);
    }

    // --- closing ---------------------------------------------------------------------------
    void close_sockets() {
        error_code ignored;
        data.close(ignored);
        acceptor.close(ignored);
        control.close(ignored);
        ++generation;
        pending.clear();
        assembler = FtpReplyAssembler{};
        owed_replies = 0;
        type_image = false;
    }

    [[noreturn]] void server_closed(const std::string& message) {
        close_sockets();
        connected = false;
        status(hsDisconnected, "Disconnected.");
        throw ConnectionGone(message);
    }

    void check_alive(int gen) {
        if (gen != generation || !connected)
            throw ConnectionGone("Disconnected.");
    }

    // --- control connection ------------------------------------------------------------------
    template <class Socket>
    WaitResult wait_for(Socket& s, typename Socket::wait_type what, milliseconds slice,
                        std::optional<Clock::time_point> deadline, error_code& ec,
                        PumpMode mode = PumpMode::WhenIdle) {
        return io.wait([&](WaiterDone done) { s.async_wait(what, done); },
                       [&] {
                           error_code ignored;
                           s.cancel(ignored);
                       },
                       slice, deadline, mode, ec);
    }

    // A line of the reply that must be whole by `deadline`.
    std::string read_line(Clock::time_point deadline) {
        int gen = generation;
        for (;;) {
            if (auto line = take_line(pending))
                return std::move(*line);
            // A line of the reply, however it is cut, is no longer than the whole reply.
            if (pending.size() > kMaxFtpReply)
                server_closed_out_of_step(reply_too_long);
            error_code ec;
            size_t n = control.read_some(asio::buffer(control_chunk), ec);
            if (!ec) {
                pending.append(control_chunk.data(), n);
                continue;
            }
            if (ec == asio::error::would_block) {
                error_code wait_ec;
                const auto result =
                    wait_for(control, tcp::socket::wait_read, idle_slice, deadline, wait_ec);
                check_alive(gen);
                if (result == WaitResult::TimedOut)
                    server_closed_out_of_step("Read timed out.");
                continue;
            }
            if (ec == asio::error::eof)
                server_closed("Connection Closed Gracefully.");
            server_closed(socket_error_text(ec));
        }
    }

    [[noreturn]] void server_closed_out_of_step(const std::string& message) {
        // Replies can no longer be told apart: the connection is of no further use.
        close_sockets();
        connected = false;
        status(hsDisconnected, "Disconnected.");
        throw Error(message);
    }

    // The whole reply must arrive within the reply limit: a server that drips it a byte at a
    // time, each within the limit, is not waited for longer than one that stays silent.
    FtpReply read_reply() {
        const auto deadline = Clock::now() + self.Limits.reply;
        size_t total = 0;
        for (;;) {
            std::string line = read_line(deadline);
            total += line.size() + 2;
            if (total > kMaxFtpReply)
                server_closed_out_of_step(reply_too_long);
            std::optional<FtpReply> reply;
            try {
                reply = assembler.add_line(line);
            } catch (const Error& e) {
                server_closed_out_of_step(e.what());
            }
            if (reply)
                return *reply;
        }
    }

    FtpReply read_final_reply() {
        for (;;) {
            FtpReply r = read_reply();
            if (!r.preliminary()) {
                if (self.OnReply)
                    self.OnReply(r.lines);
                return r;
            }
        }
    }

    void write_all(tcp::socket& s, const std::string& bytes) {
        int gen = generation;
        size_t sent = 0;
        while (sent < bytes.size()) {
            error_code ec;
            size_t n = s.write_some(asio::buffer(bytes.data() + sent, bytes.size() - sent), ec);
            if (!ec) {
                sent += n;
                continue;
            }
            if (ec == asio::error::would_block) {
                error_code wait_ec;
                const auto result = wait_for(s, tcp::socket::wait_write, idle_slice,
                                             Clock::now() + self.Limits.reply, wait_ec);
                check_alive(gen);
                if (result == WaitResult::TimedOut)
                    server_closed_out_of_step("Write timed out.");
                continue;
            }
            server_closed(socket_error_text(ec));
        }
    }

    void send_command(const std::string& command) {
        // A transfer that broke off still owes its final reply (a late 425 or 426): read it
        // first so that every later reply answers its own command.
        while (owed_replies > 0) {
            read_final_reply();
            --owed_replies;
        }
        write_all(control, command + "\r\n");
    }

    FtpReply command(const std::string& line) {
        send_command(line);
        return read_final_reply();
    }

    // --- connect and login -------------------------------------------------------------------
    tcp::endpoint resolve() {
        return resolve_endpoint(io.context(), host, port,
                                [&] { status(hsResolving, "Resolving hostname " + host + "."); });
    }

    void open_control(const tcp::endpoint& endpoint) {
        status(hsConnecting, "Connecting to " + endpoint.address().to_string() + ".");
        int gen = generation;
        error_code ec;
        const auto result = connect_pumped(io, control, endpoint, connect_limit, ec);
        if (gen != generation)
            throw Error("Disconnected.");
        if (result != WaitResult::Ready) {
            close_sockets();
            throw connect_failure(result, ec);
        }
        connected = true;
        status(hsConnected, "Connected.");
    }

    [[noreturn]] void refuse_login(const FtpReply& reply) {
        std::string text = reply.shown_text();
        self.Disconnect();
        throw Error(text);
    }

    void login() {
        FtpReply greeting = read_final_reply();
        if (!greeting.ok())
            refuse_login(greeting);
        FtpReply user = command("USER " + credentials.user);
        if (user.code == 331 || user.code == 332) {
            FtpReply pass = command("PASS " + credentials.password);
            if (!pass.ok())
                refuse_login(pass);
        } else if (!user.ok()) {
            refuse_login(user);
        }
    }

    // --- data connections --------------------------------------------------------------------
    void require_connected() {
        if (!connected)
            throw Error("Not connected.");
    }

    void use_image_type() {
        if (type_image)
            return;
        FtpReply r = command("TYPE I");
        if (!r.ok())
            throw Error(r.shown_text());
        type_image = true;
    }

    // Active mode listens before PORT goes out: some servers connect at once.
    void prepare_data_connection() {
        error_code ec;
        if (passive) {
            FtpReply r = command("PASV");
            if (r.code != 227)
                throw Error(r.shown_text());
            auto port = parse_pasv_port(r.text());
            // The data connection goes to the control connection's server, whatever address
            // the reply names: a reply must not send our connection elsewhere.
            tcp::endpoint endpoint(control.remote_endpoint(ec).address(), port);
            if (ec)
                server_closed(socket_error_text(ec));
            data = tcp::socket(io.context());
            int gen = generation;
            const auto result = connect_pumped(io, data, endpoint, connect_limit, ec);
            check_alive(gen);
            if (result != WaitResult::Ready)
                throw connect_failure(result, ec);
            return;
        }
        auto local = control.local_endpoint(ec);
        if (ec)
            server_closed(socket_error_text(ec));
        acceptor = tcp::acceptor(io.context());
        acceptor.open(tcp::v4(), ec);
        if (!ec)
            acceptor.bind(tcp::endpoint(local.address(), 0), ec);
        if (!ec)
            acceptor.listen(1, ec);
        if (ec)
            throw socket_error(ec);
        auto listening = acceptor.local_endpoint(ec);
        if (ec)
            throw socket_error(ec);
        FtpReply r =
            command("PORT " + port_argument(local.address().to_v4().to_bytes(), listening.port()));
        if (!r.ok())
            throw ActiveFailed(r.shown_text());
    }

    void accept_data_connection() {
        if (passive)
            return;
        int gen = generation;
        error_code ec;
        const auto server = control.remote_endpoint(ec).address();
        if (ec)
            server_closed(socket_error_text(ec));
        const auto deadline = Clock::now() + accept_limit;
        for (;;) {
            data = tcp::socket(io.context());
            // A native accept: on Windows a readiness wait on a listening socket is not
            // reliable.
            auto result = io.wait([&](WaiterDone done) { acceptor.async_accept(data, done); },
                                  [&] {
                                      error_code ignored;
                                      acceptor.close(ignored);
                                  },
                                  idle_slice, deadline, PumpMode::WhenIdle, ec);
            check_alive(gen);
            if (result == WaitResult::TimedOut)
                throw ActiveFailed("Accept timed out.");
            if (ec)
                throw socket_error(ec);
            // Only the server we logged in to may deliver the package: anyone else who
            // reaches our port first is turned away and the wait goes on.
            error_code peer_ec;
            const auto peer = data.remote_endpoint(peer_ec).address();
            if (!peer_ec && peer == server)
                break;
            error_code ignored;
            data.close(ignored);
        }
        error_code ignored;
        acceptor.close(ignored);
    }

    void close_data() {
        error_code ignored;
        data.close(ignored);
        acceptor.close(ignored);
    }

    // Reads the data connection to its end, handing each piece to `sink` as it arrives.
    template <class Sink> void receive_data(Sink&& sink) {
        int gen = generation;
        error_code nb_ec;
        data.non_blocking(true, nb_ec);
        if (nb_ec)
            throw socket_error(nb_ec);
        int64_t received = work_base;
        auto next_report = Clock::now();
        RateFloor floor(self.Limits);
        // While bytes keep coming the waits below never sit idle for a whole slice, so they
        // never pump: the window is given its turn here, at least every work interval,
        // whether or not the bytes are shown.
        auto take_turn = [&] {
            if (Clock::now() < next_report)
                return;
            next_report = Clock::now() + work_interval;
            if (report_work && self.OnWork)
                self.OnWork(received);
            io.pump();
            check_alive(gen);
        };
        for (;;) {
            error_code ec;
            size_t n = data.read_some(asio::buffer(data_buffer), ec);
            if (!ec) {
                sink(data_buffer.data(), n);
                received += static_cast<int64_t>(n);
                floor.arrived(n);
                take_turn();
                continue;
            }
            if (ec == asio::error::eof)
                return;
            if (ec == asio::error::would_block) {
                // A slow link shows what has come so far before waiting for more.
                take_turn();
                error_code wait_ec;
                wait_for(data, tcp::socket::wait_read, idle_slice, floor.window_end(), wait_ec);
                check_alive(gen);
                floor.check();
                continue;
            }
            throw socket_error(ec);
        }
    }

    void end_of_transfer() {
        close_data();
        if (self.OnWorkEnd)
            self.OnWorkEnd(WorkMode::Read);
    }

    // One data transfer: the states 6 then 7/8 and the end-of-transfer event around it.
    // With `offset` > 0 the server is asked to restart there; when it refuses,
    // `restart_from_zero` runs and the transfer starts at 0. Returns the offset used.
    template <class Sink, class Restart>
    int64_t transfer(const std::string& line, Sink&& sink, int64_t offset,
                     Restart&& restart_from_zero) {
        status(ftpTransfer, "Transfer starting.");
        bool owes_reply = false; // the server answered 1xx and owes a final reply
        try {
            for (int attempt = 0;; ++attempt) {
                try {
                    prepare_data_connection();
                    if (offset > 0) {
                        FtpReply rest = command("REST " + std::to_string(offset));
                        if (rest.code != 350) {
                            offset = 0;
                            restart_from_zero();
                        }
                    }
                    work_base = offset;
                    send_command(line);
                    FtpReply first = read_reply();
                    if (first.preliminary()) {
                        owes_reply = true;
                        accept_data_connection();
                        receive_all(sink, owes_reply);
                        FtpReply final_reply = read_final_reply();
                        owes_reply = false;
                        if (final_reply.code >= 300)
                            throw Error(final_reply.shown_text());
                    } else if (first.code == 425 && !passive) {
                        throw ActiveFailed(first.shown_text());
                    } else if (first.code >= 300) {
                        throw FtpReplyError(first.code, first.shown_text());
                    }
                    break;
                } catch (const ActiveFailed&) {
                    if (passive || !passive_fallback || attempt > 0)
                        throw;
                    // No byte has arrived: the same transfer again, passive from now on.
                    close_data();
                    if (owes_reply)
                        ++owed_replies;
                    owes_reply = false;
                    passive = true;
                }
            }
            close_data();
            status(ftpReady, "Transfer complete.");
            return offset;
        } catch (const ConnectionGone&) {
            throw;
        } catch (const Error&) {
            close_data();
            if (connected) {
                if (owes_reply)
                    ++owed_replies;
                status(ftpAborted, "Transfer aborted.");
            }
            throw;
        }
    }

    // Receives the data connection's bytes; the end-of-transfer event comes however it ends.
    // When the data connection breaks, the server's final reply tells why (a 426): it is read
    // at once, and a closed control connection is noticed here too.
    template <class Sink> void receive_all(Sink&& sink, bool& owes_reply) {
        try {
            receive_data(sink);
        } catch (const ConnectionGone&) {
            end_of_transfer();
            throw;
        } catch (const LocalFailure&) {
            end_of_transfer();
            read_final_reply();
            owes_reply = false;
            throw;
        } catch (const FtpFileTooLarge&) {
            end_of_transfer();
            read_final_reply();
            owes_reply = false;
            throw;
        } catch (const Error&) {
            end_of_transfer();
            FtpReply final_reply = read_final_reply();
            owes_reply = false;
            if (final_reply.code >= 300)
                throw Error(final_reply.shown_text());
            throw;
        }
        end_of_transfer();
    }
};

FtpClient::FtpClient(Pump pump) : impl_(std::make_unique<Impl>(*this, std::move(pump))) {}

FtpClient::~FtpClient() {
    if (impl_->connected)
        impl_->close_sockets();
}

void FtpClient::Connect(const FtpEndpoint& endpoint, const FtpCredentials& credentials,
                        FtpConnectOptions options) {
    Impl& d = *impl_;
    if (d.connected || d.connecting)
        throw Error("Already connected.");
    d.connecting = true;
    struct Flag {
        bool& f;
        ~Flag() { f = false; }
    } flag{d.connecting};
    struct Forget {
        FtpCredentials& c;
        ~Forget() { c = FtpCredentials{}; }
    } forget{d.credentials};
    d.host = endpoint.host;
    d.port = endpoint.port;
    d.credentials = credentials;
    d.passive = options.data_mode == FtpDataMode::Passive;
    d.passive_fallback = options.data_mode == FtpDataMode::ActiveThenPassive;
    d.open_control(d.resolve());
    try {
        d.login();
    } catch (const ConnectionGone&) {
        throw;
    } catch (const Error&) {
        // A failure before the login completes leaves no connection behind.
        if (d.connected)
            Disconnect();
        throw;
    }
    d.status(ftpReady, "Logged in.");
}

void FtpClient::List(std::vector<std::string>& dest) {
    Impl& d = *impl_;
    d.require_connected();
    std::string text;
    d.report_work = false;
    d.transfer(
        "LIST",
        [&](const char* p, size_t n) {
            if (text.size() + n > max_listing)
                throw LocalFailure("The FTP server sent a listing longer than " +
                                   std::to_string(max_listing) + " bytes.");
            text.append(p, n);
        },
        0, [] {});
    dest = split_lines(text);
}

int64_t FtpClient::Size(const std::string& file_name) {
    Impl& d = *impl_;
    d.require_connected();
    d.use_image_type();
    FtpReply r = d.command("SIZE " + file_name);
    if (r.code != 213)
        return -1;
    return parse_size(r.text());
}

int64_t FtpClient::Get(const std::string& source_file, const std::string& dest_path,
                       int64_t resume_from, int64_t max_bytes) {
    Impl& d = *impl_;
    d.require_connected();
    std::filesystem::path path;
    try {
        path = std::filesystem::u8path(dest_path);
    } catch (const std::exception&) {
        throw Error("Cannot create file \"" + dest_path + "\".");
    }
    std::unique_ptr<std::ostream> file;
    auto create = [&] {
        std::error_code ignored;
        std::filesystem::remove(path, ignored); // a failed delete is ignored: creating tells
        file = platform::open_output_file(dest_path, platform::WriteMode::Truncate);
        if (!*file)
            throw Error("Cannot create file \"" + dest_path + "\".");
    };
    // A link in the partial file's place is never followed: the transfer starts afresh.
    if (resume_from > 0 && platform::is_symbolic_link(dest_path))
        resume_from = 0;
    if (resume_from > 0) {
        // Keep exactly the bytes the restart offset names, whatever came after them.
        std::error_code ec;
        std::filesystem::resize_file(path, static_cast<uintmax_t>(resume_from), ec);
        if (!ec)
            file = platform::open_output_file(dest_path, platform::WriteMode::Append);
        if (ec || !file || !*file)
            resume_from = 0;
    }
    if (resume_from == 0)
        create();
    d.use_image_type();
    d.report_work = true;
    struct Off {
        bool& f;
        ~Off() { f = false; }
    } off{d.report_work};
    int64_t written = resume_from;
    int64_t started_at = d.transfer(
        "RETR " + source_file,
        [&](const char* p, size_t n) {
            written += static_cast<int64_t>(n);
            if (max_bytes >= 0 && written > max_bytes)
                throw FtpFileTooLarge("The file \"" + source_file + "\" is larger than " +
                                      std::to_string(max_bytes) + " bytes.");
            file->write(p, static_cast<std::streamsize>(n));
            if (!*file)
                throw LocalFailure("Cannot write to file \"" + dest_path + "\".");
        },
        resume_from,
        [&] {
            file.reset();
            create();
            written = 0;
        });
    file->flush();
    const bool failed = file->fail();
    file.reset();
    if (failed)
        throw Error("Cannot write to file \"" + dest_path + "\".");
    return started_at;
}

std::string FtpClient::ModificationTime(const std::string& file_name) {
    Impl& d = *impl_;
    d.require_connected();
    FtpReply r = d.command("MDTM " + file_name);
    if (r.code != 213)
        return "";
    return r.text();
}

void FtpClient::Disconnect() {
    Impl& d = *impl_;
    if (!d.connected) {
        if (d.connecting) {
            // A press of "Fechar" while the connection is being made ends the attempt.
            d.close_sockets();
        }
        return;
    }
    d.status(hsDisconnecting, "Disconnecting.");
    try {
        error_code ignored;
        d.data.close(ignored);
        d.acceptor.close(ignored);
        d.control.cancel(ignored);
        std::string quit = "QUIT\r\n";
        d.control.write_some(asio::buffer(quit), ignored);
        if (!ignored) {
            // Wait briefly for the reply; without pumping, so no one re-enters here.
            error_code ec;
            d.wait_for(d.control, tcp::socket::wait_read, quit_reply_limit,
                       Clock::now() + quit_reply_limit, ec, PumpMode::Never);
        }
    } catch (...) {
        // Closing goes on whatever the server does.
    }
    d.close_sockets();
    d.connected = false;
    d.status(hsDisconnected, "Disconnected.");
}

bool FtpClient::IsOpen() const {
    return impl_->connected;
}

bool FtpClient::Connected() {
    Impl& d = *impl_;
    if (!d.connected)
        return false;
    char byte;
    error_code ec;
    d.control.receive(asio::buffer(&byte, 1), tcp::socket::message_peek, ec);
    if (ec == asio::error::eof || (ec && ec != asio::error::would_block)) {
        d.close_sockets();
        d.connected = false;
        d.status(hsDisconnected, "Disconnected.");
        return false;
    }
    return true;
}

} // namespace vuz::net
