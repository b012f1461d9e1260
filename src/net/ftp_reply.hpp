#pragma once
// FTP replies assembled from control-connection lines, single- and multi-line alike.
#include <optional>
#include <string>
#include <vector>

namespace vuz::net {

struct FtpReply {
    int code = 0;
    std::vector<std::string> lines; // as received, without line ends
    // The reply's text without its codes, lines joined by "\n": what a failure shows.
    std::string text() const;
    bool preliminary() const { return code >= 100 && code < 200; }
    bool ok() const { return code >= 200 && code < 300; }
};

class FtpReplyAssembler {
  public:
    // Takes one line; returns the reply it completes. Throws vuz::Error for a line that
    // cannot begin a reply.
    std::optional<FtpReply> add_line(const std::string& line);

  private:
    std::optional<FtpReply> partial_;
};

} // namespace vuz::net
