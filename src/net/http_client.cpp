#include "net/http_client.hpp"

#include "core/error.hpp"
#include "net/charset.hpp"
#include "net/http_limits.hpp"
#include "net/pumped_io.hpp"
#include "net/tcp_connect.hpp"
#include "net/url.hpp"

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

namespace vuz::net {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using asio::ip::tcp;
using boost::system::error_code;
using namespace detail;

namespace {

class Fetch {
  public:
    Fetch(const Pump& pump, const HttpUrl& url, std::chrono::milliseconds idle_limit)
        : io_(pump), url_(url), idle_limit_(idle_limit), socket_(io_.context()) {}

    HttpReply run() {
        connect();
        send_request();
        return read_reply();
    }

  private:
    void connect() {
        const auto endpoint = resolve_endpoint(io_.context(), url_.host, url_.port);
        error_code ec;
        const auto result = connect_pumped(io_, socket_, endpoint, http_connect_limit, ec);
        if (result != WaitResult::Ready)
            throw connect_failure(result, ec);
    }

    template <class Wait> void wait_ready(Wait what) {
        error_code ec;
        auto result = io_.wait([&](WaiterDone done) { socket_.async_wait(what, done); },
                               [&] {
                                   error_code ignored;
                                   socket_.cancel(ignored);
                               },
                               idle_slice, Clock::now() + idle_limit_, PumpMode::WhenIdle, ec);
        if (result == WaitResult::TimedOut)
            throw Error("Read timed out.");
        if (ec)
            throw socket_error(ec);
    }

    void send_request() {
        std::string request = "GET " + url_.target + " HTTP/1.1\r\n" + "Host: " + url_.host +
                              (url_.port == 80 ? "" : ":" + std::to_string(url_.port)) +
                              "\r\n"
                              "Accept: text/html, */*\r\n"
                              "User-Agent: VUZure_zidarivozi\r\n"
                              "Connection: close\r\n\r\n";
        size_t sent = 0;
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

    // Reads more bytes into `buffer`; false at the end of the stream.
    bool receive(boost::beast::flat_buffer& buffer) {
        for (;;) {
            auto space = buffer.prepare(16 * 1024);
            error_code ec;
            size_t n = socket_.read_some(space, ec);
            if (!ec) {
                buffer.commit(n);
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

    static Error parse_error(const error_code& ec) {
        if (ec == http::error::header_limit)
            return Error("The reply's header is larger than " +
                         std::to_string(http_header_limit / 1024) + " KiB.");
        if (ec == http::error::body_limit)
            return Error("The reply's body is larger than " +
                         std::to_string(http_body_limit / (1024 * 1024)) + " MiB.");
        if (ec == http::error::partial_message)
            return Error("Connection closed before the whole reply arrived.");
        return Error("Invalid HTTP reply: " + ec.message());
    }

    HttpReply read_reply() {
        http::response_parser<http::string_body> parser;
        parser.header_limit(http_header_limit);
        parser.body_limit(http_body_limit);
        parser.eager(true);
        boost::beast::flat_buffer buffer;
        bool checked_status = false;
        for (;;) {
            bool need_more = buffer.size() == 0;
            if (!need_more) {
                error_code ec;
                size_t used = parser.put(buffer.data(), ec);
                buffer.consume(used);
                if (ec && ec != http::error::need_more)
                    throw parse_error(ec);
                need_more = ec == http::error::need_more || used == 0;
            }
            if (parser.is_header_done() && !checked_status) {
                checked_status = true;
                check_status(parser.get());
                // Checked here as well: the parser misses its own limit when body bytes
                // arrive together with the header.
                auto length = parser.content_length();
                if (length && *length > http_body_limit)
                    throw parse_error(http::error::body_limit);
            }
            if (parser.is_done())
                break;
            if (need_more && !receive(buffer)) {
                // The server closed: complete for a close-delimited body, a fault otherwise.
                error_code ec;
                parser.put_eof(ec);
                if (ec)
                    throw parse_error(ec);
                if (!checked_status)
                    check_status(parser.get());
                break;
            }
        }
        auto& reply = parser.get();
        HttpReply out;
        auto type = reply.find(http::field::content_type);
        if (type != reply.end())
            out.content_type = std::string(type->value().data(), type->value().size());
        out.body = std::move(reply.body());
        return out;
    }

    static void check_status(const http::response<http::string_body>& reply) {
        int code = static_cast<int>(reply.result_int());
        if (code >= 200 && code < 300)
            return;
        // Redirects are not followed: they fail like any other status but success.
        std::string reason(reply.reason());
        throw Error("HTTP/1.1 " + std::to_string(code) + (reason.empty() ? "" : " " + reason));
    }

    PumpedIo io_;
    HttpUrl url_;
    std::chrono::milliseconds idle_limit_;
    tcp::socket socket_;
};

} // namespace

HttpClient::HttpClient(Pump pump) : pump_(std::move(pump)) {}

HttpClient::~HttpClient() = default;

std::string HttpReply::text() const {
    return decode_body(body, content_type ? std::optional<std::string_view>(*content_type)
                                          : std::nullopt);
}

HttpReply HttpClient::GetReply(const std::string& url) {
    Fetch fetch(pump_, parse_http_url(url), IdleLimit);
    return fetch.run();
}

std::string HttpClient::Get(const std::string& url) {
    return GetReply(url).text();
}

std::string HttpClient::Get(const std::string& base, const std::string& name) {
    return Get(resolve_url(base, name));
}

} // namespace vuz::net
