#pragma once
// Waiting for something a test can observe (a file, a line, a server's log), with a deadline,
// instead of sleeping a fixed time and hoping it was long enough.
#include <chrono>
#include <functional>
#include <thread>

namespace vuz::test {

// Asks `done` every `poll` until it holds or `limit` has passed; true when it held. It is
// asked once more at the deadline, so that a loaded machine loses no last chance. The limit
// is only reached when the test fails, so it is generous.
inline bool wait_until(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(30),
                       std::chrono::milliseconds poll = std::chrono::milliseconds(50)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(poll);
    }
    return done();
}

} // namespace vuz::test
