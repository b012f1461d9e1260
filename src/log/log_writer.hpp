#pragma once
// Appends lines to the log file, each after the local date and time. The file is opened for
// each line and closed again, so the swap script can append to it once the program ends,
// and a file that cannot be written costs nothing but its lines.
#include "log/secret_scrubber.hpp"

#include <string>
#include <string_view>

namespace vuz::log {

// The longest line text the log keeps, in bytes; the rest of a longer one is left out.
inline constexpr size_t kLogLineLimit = 4096;

class LogWriter {
  public:
    LogWriter(std::string path, SecretScrubber scrubber)
        : path_(std::move(path)), scrubber_(std::move(scrubber)) {}

    // Never throws. Line breaks inside `text` become " | " and other control characters (C0,
    // DEL, C1) "?", so a text from outside cannot forge lines or drive a terminal; bytes that
    // are no UTF-8 are read as ISO-8859-1; a text past kLogLineLimit bytes is cut there.
    void write(std::string_view text) noexcept;

    const std::string& path() const { return path_; }
    // The text as write() would put it after the date and time.
    std::string line_text(std::string_view text) const;

  private:
    std::string path_;
    SecretScrubber scrubber_;
};

} // namespace vuz::log
