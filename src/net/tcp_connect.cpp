/*
 * Turns a host and port into one IPv4 endpoint and connects a socket to it through PumpedIo's
 * sliced wait. resolve_endpoint runs first. connect_pumped then opens the socket itself, and
 * connect_failure turns an unsuccessful outcome into the user's message.
 */
#include "net/tcp_connect.hpp"

#include <boost/asio/ip/address_v4.hpp>

namespace vuz::net::detail {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

tcp::endpoint resolve_endpoint(asio::io_context& io, const std::string& host, std::uint16_t port,
                               const std::function<void()>& on_lookup) {
    error_code ec;
    const auto numeric = asio::ip::make_address_v4(host, ec);
    if (!ec)
        return tcp::endpoint(numeric, port);
    if (on_lookup)
        on_lookup();
    tcp::resolver resolver(io);
    auto results = resolver.resolve(tcp::v4(), host, std::to_string(port), ec);
    if (ec)
        throw socket_error(ec);
    if (results.empty())
        throw Error("Host not found: " + host);
    return *results.begin();
}

WaitResult connect_pumped(PumpedIo& io, tcp::socket& socket, const tcp::endpoint& endpoint,
                          std::chrono::milliseconds limit, error_code& ec) {
    socket.open(tcp::v4(), ec);
    if (ec)
        return WaitResult::Aborted;
    const auto result = io.wait([&](WaiterDone done) { socket.async_connect(endpoint, done); },
                                [&] {
                                    error_code ignored;
                                    socket.close(ignored);
                                },
                                connect_slice, Clock::now() + limit, PumpMode::EverySlice, ec);
    // A Ready result carries no error, so any ec set here comes from switching to non-blocking
    // mode, and that failure is reported as Aborted.
    if (result == WaitResult::Ready)
        socket.non_blocking(true, ec);
    return ec && result == WaitResult::Ready ? WaitResult::Aborted : result;
}

Error connect_failure(WaitResult result, const error_code& ec) {
    if (result == WaitResult::TimedOut)
        return Error("Connect timed out.");
    return socket_error(ec);
}

} // namespace vuz::net::detail
