#pragma once
// The one place where secrets leave the log's text: every line passes through it before it
// is written, whether it came from our own code, from a library's error or from the
// command line.
#include <string>
#include <vector>

namespace vuz::log {

inline constexpr const char* kSecretMask = "********";

class SecretScrubber {
  public:
    // Remembers a secret in each form a text may carry it: as given (UTF-8), in ISO-8859-1
    // (the database's and the FTP server's texts) and percent-encoded (addresses). An empty
    // secret is ignored.
    void add(const std::string& secret);
    // `text` with every occurrence of every form that stands as a whole value replaced by
    // kSecretMask (never a piece of a longer word); the longest forms go first, so a secret
    // holding another is masked whole.
    std::string scrub(std::string text) const;
    bool empty() const { return forms_.empty(); }

  private:
    std::vector<std::string> forms_;
};

} // namespace vuz::log
