#pragma once
// Blocking waits on Asio sockets for a single-threaded window program: the wait runs in
// slices and calls the window's pump after each slice in which nothing happened. The pump may
// close the very socket being waited on; the wait then ends as Aborted.
#include "core/error.hpp"
#include "net/pump.hpp"

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace vuz::net::detail {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Slices of the anti-freeze component: 125 ms while connecting, 250 ms while idle on a reply.
inline constexpr milliseconds connect_slice{125};
inline constexpr milliseconds idle_slice{250};
// While bytes keep arriving the window still gets a turn this often.
inline constexpr milliseconds busy_pump_interval{100};

enum class WaitResult { Ready, TimedOut, Aborted };

// When the window's messages are processed during a wait.
enum class PumpMode { WhenIdle, EverySlice, Never };

struct Waiter {
    bool done = false;
    boost::system::error_code ec;
};

struct WaiterDone {
    std::shared_ptr<Waiter> w;
    void operator()(const boost::system::error_code& ec) const {
        w->done = true;
        w->ec = ec;
    }
};

// "Socket Error # <n>\n<text>", the form a user can quote to support.
inline std::string socket_error_text(const boost::system::error_code& ec) {
    return "Socket Error # " + std::to_string(ec.value()) + "\n" + ec.message();
}

inline Error socket_error(const boost::system::error_code& ec) {
    return Error(socket_error_text(ec));
}

class PumpedIo {
  public:
    explicit PumpedIo(Pump pump) : pump_(std::move(pump)) {}

    boost::asio::io_context& context() { return io_; }

    // Lets the window process its messages now (progress shown while data keep arriving).
    void pump() {
        if (pump_)
            pump_();
    }

    // Waits until `start(handler)` completes, the deadline passes (then `cancel` runs and the
    // wait is drained) or the operation fails (Aborted, with the error in `error`).
    template <class Start, class Cancel>
    WaitResult wait(Start&& start, Cancel&& cancel, milliseconds slice,
                    std::optional<Clock::time_point> deadline, PumpMode mode,
                    boost::system::error_code& error) {
        auto w = std::make_shared<Waiter>();
        start(WaiterDone{w});
        while (!w->done) {
            auto step = slice;
            if (deadline) {
                auto now = Clock::now();
                if (now >= *deadline) {
                    cancel();
                    drain(*w);
                    return WaitResult::TimedOut;
                }
                step = std::min<milliseconds>(
                    slice,
                    std::chrono::duration_cast<milliseconds>(*deadline - now) + milliseconds(1));
            }
            io_.restart();
            std::size_t ran = io_.run_one_for(step);
            if (!w->done && mode != PumpMode::Never && (ran == 0 || mode == PumpMode::EverySlice) &&
                pump_)
                pump_();
        }
        error = w->ec;
        return w->ec ? WaitResult::Aborted : WaitResult::Ready;
    }

  private:
    void drain(Waiter& w) {
        while (!w.done) {
            io_.restart();
            if (io_.run_one_for(milliseconds(1000)) == 0 && !w.done)
                break; // nothing left to run: the operation is gone with its socket
        }
    }

    boost::asio::io_context io_;
    Pump pump_;
};

} // namespace vuz::net::detail
