/*
 * Fetches one URL with a plain HTTP/1.1 GET while letting the window process messages during
 * waits. A Fetch runs connect, send_request and read_reply in that order. One deadline, fixed when
 * the Fetch is built, bounds all three steps. Each socket wait is also bounded by the idle limit,
 * and the connect by http_connect_limit. read_reply checks the status and the announced length
 * before it takes body bytes. HttpClient builds a fresh Fetch for each call from its limit
 * members, and Get decodes the body.
 */
#include "net/http_client.hpp"

#include "core/error.hpp"
#include "net/charset.hpp"
#include "net/http_limits.hpp"
#include "net/pumped_io.hpp"
#include "net/tcp_connect.hpp"
#include "net/url.hpp"

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/dynamic_body.hpp>
#include <boost/beast/http/parser.hpp>

namespace vuz::net {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using asio::ip::tcp;
using boost::system::error_code;
using namespace detail;

namespace {

// "N MiB" or "N KiB", as a limit is best read.
std::string size_text(std::uint64_t bytes) {
    // Exact MiB multiples read as MiB, anything else as whole KiB, truncated: 32*1024*1024 gives
    // "32 MiB", 16*1024 gives "16 KiB".
    if (bytes % (1024 * 1024) == 0)
        return std::to_string(bytes / (1024 * 1024)) + " MiB";
    return std::to_string(bytes / 1024) + " KiB";
}

struct FetchLimits {
    std::chrono::milliseconds idle;
    std::chrono::milliseconds whole;
    std::uint64_t body;
};

class Fetch {
  public:
    // The deadline starts counting here, so name lookup, connect, request and reply all share
    // limits.whole.
    Fetch(const Pump& pump, const HttpUrl& url, const FetchLimits& limits)
        : io_(pump), url_(url), limits_(limits), deadline_(Clock::now() + limits.whole),
          socket_(io_.context()) {}

    HttpReply run() {
        connect();
        send_request();
        return read_reply();
    }

  private:
    // The seconds count is truncated: a whole limit of 1500 ms reads "1 s".
    [[noreturn]] void past_deadline() const {
        throw Error("The reply did not arrive within " +
                    std::to_string(
                        std::chrono::duration_cast<std::chrono::seconds>(limits_.whole).count()) +
                    " s.");
    }

    void connect() {
        const auto endpoint = resolve_endpoint(io_.context(), url_.host, url_.port);
        // What is left is measured after the lookup, which blocks without pumping and so counts
        // against the whole fetch.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
        if (left <= std::chrono::milliseconds::zero())
            past_deadline();
        // When the deadline rather than the connect limit ends the connect, the user reads the
        // whole-fetch message: with 60 s whole and 58 s left after lookup, a timeout reports
        // "within 60 s" instead of "Connect timed out.".
        const bool whole_limit_first = left < http_connect_limit;
        error_code ec;
        const auto result =
            connect_pumped(io_, socket_, endpoint,
                           std::min<std::chrono::milliseconds>(http_connect_limit, left), ec);
        if (result == WaitResult::TimedOut && whole_limit_first)
            past_deadline();
        if (result != WaitResult::Ready)
            throw connect_failure(result, ec);
    }

    template <class Wait> void wait_ready(Wait what) {
        error_code ec;
        const auto idle_end = Clock::now() + limits_.idle;
        // As in connect, whichever of the idle end and the deadline comes first decides which
        // timeout message is thrown.
        const bool whole_limit_first = deadline_ < idle_end;
        // Cancelling aborts the pending async_wait so the timed-out wait can drain it; the window
        // is pumped only after slices in which nothing ran.
        auto result = io_.wait([&](WaiterDone done) { socket_.async_wait(what, done); },
                               [&] {
                                   error_code ignored;
                                   socket_.cancel(ignored);
                               },
                               idle_slice, std::min(idle_end, deadline_), PumpMode::WhenIdle, ec);
        if (result == WaitResult::TimedOut) {
            if (whole_limit_first)
                past_deadline();
            throw Error("Read timed out.");
        }
        if (ec)
            throw socket_error(ec);
    }

    void send_request() {
        std::string request = "GET " + url_.target + " HTTP/1.1\r\n" + "Host: " + url_.host +
                              (url_.port == 80 ? "" : ":" + std::to_string(url_.port)) +
                              "\r\n"
                              "Accept: text/html, */*\r\n"
                              "User-Agent: VUZure_zidarivozi\r\n"
                              // A caching proxy must not answer with a version file it
                              // kept: the run would miss a release. Pragma for the
                              // HTTP/1.0 proxies that know no Cache-Control.
                              "Cache-Control: no-cache\r\n"
                              "Pragma: no-cache\r\n"
                              "Connection: close\r\n\r\n";
        size_t sent = 0;
        // After connect_pumped the socket is non-blocking, so write_some may take part of the
        // request or none; on would_block it waits for writability under the same limits and
        // retries from `sent`.
        while (sent < request.size()) {
            error_code ec;
            size_t n =
                socket_.write_some(asio::buffer(request.data() + sent, request.size() - sent), ec);
            if (!ec)
                sent += n;
            else if (ec == asio::error::would_block)
                wait_ready(tcp::socket::wait_write);
            else
                throw socket_error(ec);
        }
    }

    // A body that keeps dripping in never leaves a wait idle for a whole slice, so the waits
    // never pump: the window gets its turn here, at least every busy_pump_interval.
    void take_turn() {
        // next_turn_ starts one interval after construction, so the first busy turn comes no
        // sooner than 100 ms into the fetch.
        if (Clock::now() < next_turn_)
            return;
        next_turn_ = Clock::now() + busy_pump_interval;
        io_.pump();
    }

    // Reads more bytes into `buffer`; false at the end of the stream.
    bool receive(boost::beast::flat_buffer& buffer) {
        for (;;) {
            // Checked on every pass because a steady trickle completes each read at once and never
            // lets a wait time out.
            if (Clock::now() >= deadline_)
                past_deadline();
            // Each read takes at most 16 KiB; the parser's header and body limits bound the total.
            auto space = buffer.prepare(16 * 1024);
            error_code ec;
            size_t n = socket_.read_some(space, ec);
            if (!ec) {
                buffer.commit(n);
                take_turn();
                return true;
            }
            if (ec == asio::error::eof)
                return false;
            if (ec == asio::error::would_block)
                wait_ready(tcp::socket::wait_read);
            else
                throw socket_error(ec);
        }
    }

    Error parse_error(const error_code& ec) const {
        if (ec == http::error::header_limit)
            return Error("The reply's header is larger than " + size_text(http_header_limit) + ".");
        if (ec == http::error::body_limit)
            return Error("The reply's body is larger than " + size_text(limits_.body) + ".");
        if (ec == http::error::partial_message)
            return Error("Connection closed before the whole reply arrived.");
        return Error("Invalid HTTP reply: " + ec.message());
    }

    // The header is parsed and checked on its own, before any byte of the body: the announced
    // length is weighed against the cap first, and the body then grows piece by piece with
    // what arrives, never by what was announced.
    HttpReply read_reply() {
        http::response_parser<http::dynamic_body> parser;
        parser.header_limit(http_header_limit);
        parser.body_limit(limits_.body);
        // Non-eager parsing makes put stop once the header is complete, so status and
        // Content-Length are checked before any body byte is parsed.
        parser.eager(false);
        boost::beast::flat_buffer buffer;
        bool checked_header = false;
        for (;;) {
            bool need_more = buffer.size() == 0;
            if (!need_more) {
                error_code ec;
                size_t used = parser.put(buffer.data(), ec);
                buffer.consume(used);
                if (ec && ec != http::error::need_more)
                    throw parse_error(ec);
                // used == 0 without an error also means the buffered bytes cannot make progress,
                // so more must be read; otherwise the leftover is parsed again.
                need_more = ec == http::error::need_more || used == 0;
            }
            if (parser.is_header_done() && !checked_header) {
                checked_header = true;
                check_status(parser.get());
                // An announced length over the cap fails at once; without one, the body_limit set
                // above still stops a body that grows too large while arriving.
                auto length = parser.content_length();
                if (length && *length > limits_.body)
                    throw parse_error(http::error::body_limit);
                parser.eager(true);
            }
            if (parser.is_done())
                break;
            if (need_more && !receive(buffer)) {
                // The server closed: complete for a close-delimited body, a fault otherwise.
                error_code ec;
                // put_eof completes a body delimited by the close; a header or a length-framed
                // body cut short yields partial_message.
                parser.put_eof(ec);
                if (ec)
                    throw parse_error(ec);
                if (!checked_header)
                    check_status(parser.get());
                break;
            }
        }
        auto& reply = parser.get();
        HttpReply out;
        // Content-Type is kept only when present; its absence stays nullopt.
        auto type = reply.find(http::field::content_type);
        if (type != reply.end())
            out.content_type = std::string(type->value().data(), type->value().size());
        out.body = boost::beast::buffers_to_string(reply.body().data());
        return out;
    }

    static void check_status(const http::response<http::dynamic_body>& reply) {
        // Only 200-299 passes: a 301 with reason "Moved" fails as "HTTP/1.1 301 Moved".
        int code = static_cast<int>(reply.result_int());
        if (code >= 200 && code < 300)
            return;
        // Redirects are not followed: they fail like any other status but success.
        std::string reason(reply.reason());
        throw Error("HTTP/1.1 " + std::to_string(code) + (reason.empty() ? "" : " " + reason));
    }

    PumpedIo io_;
    HttpUrl url_;
    FetchLimits limits_;
    Clock::time_point deadline_;
    Clock::time_point next_turn_ = Clock::now() + busy_pump_interval;
    tcp::socket socket_;
};

} // namespace

HttpClient::HttpClient(Pump pump) : pump_(std::move(pump)) {}

HttpClient::~HttpClient() = default;

std::string HttpReply::text() const {
    // With no Content-Type, nullopt leaves the charset choice to decode_body.
    return decode_body(body, content_type ? std::optional<std::string_view>(*content_type)
                                          : std::nullopt);
}

HttpReply HttpClient::GetReply(const std::string& url) {
    // A new Fetch for each call: its socket, io context and deadline live only for this request.
    Fetch fetch(pump_, parse_http_url(url), FetchLimits{IdleLimit, Deadline, BodyLimit});
    return fetch.run();
}

std::string HttpClient::Get(const std::string& url) {
    return GetReply(url).text();
}

std::string HttpClient::Get(const std::string& base, const std::string& name) {
    return Get(resolve_url(base, name));
}

} // namespace vuz::net
