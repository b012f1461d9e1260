#pragma once
// FTP replies assembled from control-connection lines, single- and multi-line alike.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vuz::net {

// A reply, all its lines counted with their line ends, is no longer than this: an FTP reply
// is a status with a few lines of text, and more is a broken or hostile server.
inline constexpr std::size_t kMaxFtpReply = 64 * 1024;
// What a box shows of a reply at most.
inline constexpr std::size_t kShownReplyLines = 10;
inline constexpr std::size_t kShownReplyChars = 600;

struct FtpReply {
    int code = 0;
    std::vector<std::string> lines; // as received, without line ends
    // The reply's text without its codes, lines joined by "\n".
    std::string text() const;
    // The text a failure shows in a box: a reply of many or long lines is cut to a length
    // a box can show, ending with " [...]" where something was left out.
    std::string shown_text() const;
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
