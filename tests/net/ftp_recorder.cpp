/*
 * Routes an FtpClient's status and end-of-work callbacks into `events`, which take() drains as one
 * space-joined string; the recorder must outlive the client's use of them.
 */
#include "ftp_recorder.hpp"

namespace vuz::test {

FtpRecorder::FtpRecorder(vuz::net::FtpClient& client) {
    client.OnStatus = [this](int status, const std::string&) {
        events.push_back(std::to_string(status));
    };
    client.OnWorkEnd = [this](vuz::net::WorkMode mode) {
        // Any mode other than Read is recorded as "end-write".
        events.push_back(mode == vuz::net::WorkMode::Read ? "end" : "end-write");
    };
}

std::string FtpRecorder::take() {
    std::string out;
    for (const auto& e : events)
        out += (out.empty() ? "" : " ") + e;
    events.clear();
    return out;
}

} // namespace vuz::test
