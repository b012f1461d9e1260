#pragma once
// Opening a TCP connection for both clients: the name looked up, then a connect that lets the
// window process its messages while it waits.
#include "net/pumped_io.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace vuz::net::detail {

// The IPv4 endpoint of `host`:`port`. A numeric address is taken as it stands; a name is looked
// up, `on_lookup` called first. Throws vuz::Error when the name cannot be resolved.
boost::asio::ip::tcp::endpoint resolve_endpoint(boost::asio::io_context& io,
                                                const std::string& host, std::uint16_t port,
                                                const std::function<void()>& on_lookup = {});

// Opens `socket` and connects it to `endpoint`, pumping every slice, for at most `limit`; on
// success the socket is left non-blocking. The pump may close the socket: the wait then ends
// as Aborted. The caller decides what an outcome other than Ready means (see connect_failure).
WaitResult connect_pumped(PumpedIo& io, boost::asio::ip::tcp::socket& socket,
                          const boost::asio::ip::tcp::endpoint& endpoint,
                          std::chrono::milliseconds limit, boost::system::error_code& ec);

// The error a user reads for a connect that did not succeed.
Error connect_failure(WaitResult result, const boost::system::error_code& ec);

} // namespace vuz::net::detail
